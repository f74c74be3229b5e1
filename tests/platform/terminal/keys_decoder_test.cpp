#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/host/terminal/key_decoder.h"
#include "platform/keys.h"

namespace disklore::terminal {
namespace {

// Feeds `bytes`, lets the wait run out at the end, and gives the keys in
// the key notation.
std::string decode(std::string_view bytes) {
  KeyDecoder d;
  std::vector<Key> keys;
  for (char c : bytes) d.feed(static_cast<uint8_t>(c));
  d.expire();
  while (auto k = d.next()) keys.push_back(*k);
  EXPECT_FALSE(d.waiting());
  return format_keys(keys);
}

struct Case {
  const char* terminal;
  std::string bytes;
  const char* keys;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.terminal << " " << format_keys([&] {
           std::vector<Key> v;
           for (char ch : c.bytes) v.push_back(Key::plain(static_cast<uint8_t>(ch)));
           return v;
         }());
}

class Sequences : public testing::TestWithParam<Case> {};

TEST_P(Sequences, DecodeToThePcKey) {
  EXPECT_EQ(decode(GetParam().bytes), GetParam().keys);
}

const Case kFamilies[] = {
    // xterm, tmux and screen (the same bytes, measured)
    {"xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", "<f1><f2><f3><f4>"},
    {"xterm", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "<f5><f6><f7><f8><f9><f10>"},
    {"xterm", "\x1b[23~\x1b[24~", "<f11><f12>"},
    {"xterm", "\x1b[2~\x1b[3~", "<ins><del>"},
    {"xterm", "\x1b[A\x1b[B\x1b[C\x1b[D", "<up><down><right><left>"},
    {"xterm application cursor", "\x1bOA\x1bOB\x1bOC\x1bOD", "<up><down><right><left>"},
    {"xterm", "\x1b[H\x1b[F\x1bOH\x1bOF", "<home><end><home><end>"},
    {"tmux", "\x1b[1~\x1b[4~\x1b[5~\x1b[6~", "<home><end><pgup><pgdn>"},
    {"xterm", "\x1b[Z", "<s0f>"},  // Shift-Tab: character 0, scan code 0Fh
    // Linux console
    {"linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "<f1><f2><f3><f4><f5>"},
    {"linux", "\x1b[21~\x1b[1~\x1b[4~", "<f10><home><end>"},
    // rxvt
    {"rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "<f1><f2><f3><f4>"},
    {"rxvt", "\x1b[7~\x1b[8~", "<home><end>"},
    {"rxvt Shift-Ins, Ctrl-PgUp, Ctrl-Shift-Del", "\x1b[2$\x1b[5^\x1b[3@", "<ins><s84><s93>"},
    {"rxvt Shift-Up, Ctrl-Left", "\x1b[a\x1bOd", "<up><s73>"},
    // vt100 and vt220
    {"vt100", "\x1bOt\x1bOu\x1bOv\x1bOl\x1bOw\x1bOx", "<f5><f6><f7><f8><f9><f10>"},
    {"vt220", "\x1b[D\x1b[C\x08", "<left><right><bs>"},
    // The application keypad, if an earlier program left it on
    {"keypad", "\x1bOp\x1bOy\x1bOk\x1bOm\x1bOM", "09+-<ret>"},
    // Modified keys: the PC's codes for the chord
    {"Shift, Ctrl, Alt-F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", "<s54><s5e><s68>"},
    {"Ctrl-Alt-F1 is Alt-F1", "\x1b[1;7P", "<s68>"},
    {"old xterm Ctrl-F1", "\x1bO5P", "<s5e>"},
    {"Shift-F5, Ctrl-F10, Alt-F10", "\x1b[15;2~\x1b[21;5~\x1b[21;3~", "<s58><s67><s71>"},
    {"Shift, Ctrl, Alt-F12 are no swap key", "\x1b[24;2~\x1b[24;5~\x1b[24;3~", "<s88><s8a><s8c>"},
    {"Ctrl-Left, Ctrl-Right, Ctrl-Home", "\x1b[1;5D\x1b[1;5C\x1b[1;5H", "<s73><s74><s77>"},
    {"Alt-Up, Meta-Right", "\x1b[1;3A\x1b[1;9C", "<s98><s9d>"},
    {"Shift with a cursor key changes nothing", "\x1b[1;2A\x1b[3;2~", "<up><del>"},
    {"empty first parameter", "\x1b[;5P", "<s5e>"},
    // Plain bytes
    {"backspace", "\x7f\x08", "<bs><bs>"},
    {"enter, tab", "\r\t", "<ret><tab>"},
    {"NUL is Ctrl-@", std::string("\0a", 2), "<nul>a"},
    {"ETX is the Ctrl-Break",
     "a\x03"
     "b",
     "a<break>b"},
    {"Ctrl-Z and Ctrl-\\ are keys", "\x1a\x1c", "<c-z><x1c>"},
    {"ETX cuts a sequence short", "\x1b[1\x03", "<unknown><break>"},
    {"text", "Ab1 <", "Ab1<space><lt>"},
    {"high bytes", "\xe9\x9b", "<xe9><x9b>"},
    // Complete sequences no table knows: one unknown key each
    {"unknown ~ number", "\x1b[99~", "<unknown>"},
    {"keypad 5", "\x1b[E", "<unknown>"},
    {"device attributes", "\x1b[?1;2c", "<unknown>"},
    {"bracketed paste", "\x1b[200~ab\x1b[201~", "<unknown>ab<unknown>"},
    {"mouse", "\x1b[<0;10;5M", "<unknown>"},
    {"count on an arrow", "\x1b[5A", "<unknown>"},
    {"sub-parameters", "\x1b[1;5:1A", "<unknown>"},
    {"unknown SS3", "\x1bOz", "<unknown>"},
    {"unknown Linux key", "\x1b[[Z", "<unknown>"},
    {"three parameters", "\x1b[1;2;3~", "<unknown>"},
    {"intermediate", "\x1b[1 q", "<unknown>"},
    {"overlong", "\x1b[" + std::string(200, '1') + "~x", "<unknown>x"},
    // Escape
    {"lone ESC", "\x1b", "<esc>"},
    {"ESC and a letter", "\x1bx", "<esc>x"},
    {"two ESCs", "\x1b\x1b", "<esc><esc>"},
    {"ESC then a sequence", "\x1b\x1b[A", "<esc><up>"},
    {"ESC [ cut short by the wait", "\x1b[", "<esc>["},
    {"ESC O cut short by the wait", "\x1bO", "<esc>O"},
    {"ESC [ and a control byte", "\x1b[\r", "<esc>[<ret>"},
    {"ESC O and DEL", "\x1bO\x7f", "<esc>O<bs>"},
    {"a parameter cut short by the wait", "\x1b[1;5", "<unknown>"},
    {"a parameter cut short by a byte", "\x1b[1;5\r", "<unknown><ret>"},
    {"a parameter cut short by ESC", "\x1b[2\x1b[A", "<unknown><up>"},
    {"Linux form cut short", "\x1b[[", "<unknown>"},
    {"ESC O and a byte that continues no SS3", "\x1bO!", "<esc>O!"},
    {"SS3 with a parameter cut short", "\x1bO1!", "<unknown>!"},
    {"a sequence and text", "\x1b[Ax", "<up>x"},
};

// Each case is named by its terminal and the keys it decodes to, their
// letters and digits kept and every other run of characters one "_":
// "xterm_f1_f2_f3_f4".
std::string case_name(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char c : std::string(info.param.terminal) + " " + info.param.keys) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(Families, Sequences, testing::ValuesIn(kFamilies), case_name);

TEST(KeyDecoder, WaitsOnlyWhileASequenceIsOpen) {
  KeyDecoder d;
  EXPECT_FALSE(d.waiting());
  for (char c : std::string("\x1b[2")) {
    d.feed(static_cast<uint8_t>(c));
    EXPECT_TRUE(d.waiting());
    EXPECT_EQ(d.next(), std::nullopt) << "no key before the sequence is complete";
  }
  d.feed('1');
  d.feed('~');
  EXPECT_FALSE(d.waiting());
  EXPECT_EQ(d.next(), Key::extended(scan::kF10));
  EXPECT_EQ(d.next(), std::nullopt);
  d.expire();  // a wait that runs out with nothing held changes nothing
  EXPECT_EQ(d.next(), std::nullopt);
}

TEST(KeyDecoder, EverySplitOfASequenceIsOneKey) {
  // However the bytes are parted between reads, with the wait not run out,
  // F10 is one key: the decoder is fed byte by byte and never told to stop.
  const std::string seq = "\x1b[21~";
  for (size_t cut = 1; cut < seq.size(); ++cut) {
    KeyDecoder d;
    for (size_t i = 0; i < cut; ++i) d.feed(static_cast<uint8_t>(seq[i]));
    EXPECT_EQ(d.next(), std::nullopt) << cut;
    for (size_t i = cut; i < seq.size(); ++i) d.feed(static_cast<uint8_t>(seq[i]));
    EXPECT_EQ(d.next(), Key::extended(scan::kF10)) << cut;
  }
}

TEST(KeyDecoder, EscapeThenTheWaitThenBytesAreTypedCharacters) {
  KeyDecoder d;
  d.feed(0x1B);
  d.expire();
  d.feed('[');
  d.feed('A');
  EXPECT_EQ(d.next(), Key::plain(0x1B));
  EXPECT_EQ(d.next(), Key::plain('['));
  EXPECT_EQ(d.next(), Key::plain('A'));
}

TEST(KeyDecoder, BiosValues) {
  // What INT 16h hands the editor: scan code × 256 + character.
  KeyDecoder d;
  for (char c : std::string("\x1bOP\x1b[3~\x7f\r\x1b")) d.feed(static_cast<uint8_t>(c));
  d.expire();
  std::vector<uint16_t> got;
  while (auto k = d.next()) got.push_back(k->bios());
  EXPECT_EQ(got, (std::vector<uint16_t>{0x3B00, 0x5300, 0x0E08, 0x1C0D, 0x011B}));
}

}  // namespace
}  // namespace disklore::terminal

namespace disklore::terminal {
namespace {

// Typed on a UTF-8 terminal: each character the PC's code page 437 byte,
// "<sfc>" the untypable key for one it has no form for or no character.
std::string decode_utf8(std::string_view bytes) {
  KeyDecoder d;
  d.set_typed(Typed::kUtf8);
  std::vector<Key> keys;
  for (char c : bytes) d.feed(static_cast<uint8_t>(c));
  d.expire();
  while (auto k = d.next()) keys.push_back(*k);
  return format_keys(keys);
}

TEST(KeyDecoder, UTF8CharactersAreTheirCodePageBytes) {
  struct {
    const char* name;
    std::string bytes;
    const char* keys;
  } cases[] = {
      {"letters", "\xc3\xa9\xc3\x9f\xc3\x87\xc3\xbf", "<x82><xe1><x80><x98>"},
      {"signs and box lines", "\xc2\xa3\xe2\x95\x94\xc2\xa0", "<x9c><xc9><xff>"},
      {"ASCII and keys between", "a\xc3\xa9\x1bOPz", "a<x82><f1>z"},
      {"no form in the code page", "\xe2\x82\xac\xf0\x9f\x98\x80\xc5\x93", "<sfc><sfc><sfc>"},
      {"a glyph of a control byte is no control", "\xe2\x99\xaa\xe2\x98\xba", "<sfc><sfc>"},
      {"C1 controls", "\xc2\x9b\xc2\x85", "<sfc><sfc>"},
      {"a continuation byte alone", "\xa9x", "<sfc>x"},
      {"a character cut short", "\xc3x\xe2\x95", "<sfc>x<sfc>"},
      {"cut by Ctrl-C, which stays the break", "\xc3\x03", "<sfc><break>"},
      {"cut by a sequence", "\xc3\x1b[A", "<sfc><up>"},
      {"overlong forms", "\xc0\xa9\xe0\x81\xa9\xf0\x80\x81\xa9", "<sfc><sfc><sfc><sfc>"},
      {"a surrogate", "\xed\xa0\x80", "<sfc>"},
      {"past the last character", "\xf4\x90\x80\x80\xf5", "<sfc><sfc>"},
      {"after Escape", "\x1b\xc3\xa9", "<esc><x82>"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, OtherwiseBytesAreTypedAsTheyCome) {
  EXPECT_EQ(decode("\xc3\xa9\xa9\xff"), "<xc3><xa9><xa9><xff>");
}

TEST(KeyDecoder, ACharacterSplitAcrossReadsIsOneKey) {
  KeyDecoder d;
  d.set_typed(Typed::kUtf8);
  d.feed(0xe2);
  d.feed(0x95);
  EXPECT_FALSE(d.next());
  d.feed(0x94);
  EXPECT_EQ(d.next(), Key::plain(0xc9));
}

TEST(KeyDecoder, CtrlSIsFoundAndBreaksBeforeItTaken) {
  KeyDecoder d;
  for (char c : std::string_view("a\x13"
                                 "\x03"
                                 "b\x03"))
    d.feed(static_cast<uint8_t>(c));
  EXPECT_EQ(d.find_hold(), 1u);
  EXPECT_FALSE(d.take_break(1)) << "the break after it is not before it";
  EXPECT_EQ(d.take_at(1), Key::plain(0x13));
  EXPECT_EQ(d.find_hold(), std::nullopt);
  EXPECT_TRUE(d.take_break(2));
  EXPECT_TRUE(d.take_break());
  EXPECT_EQ(d.next(), Key::plain('a'));
  EXPECT_EQ(d.next(), Key::plain('b'));
  EXPECT_FALSE(d.next());
}

}  // namespace
}  // namespace disklore::terminal
