// Outside text as the screen shows it: the code page 437 table, the
// mapping of DOS and host text for both kinds of screen, and the screen's
// character set taken from the locale.

#include "platform/screen_text.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>

#include <unistd.h>

#include <clocale>
#include <map>
#include <set>
#include <string>

#include "platform/cp437.h"
#include "platform/host/terminal/screen_locale.h"
#include "platform/host/terminal/terminal_console.h"
#include "support/scripted_console.h"

namespace disklore {
namespace {

std::string utf8_of(uint8_t b) {
  std::string s;
  append_utf8(s, cp437_char(b));
  return s;
}

// The C library's own code page 437, for the bytes it gives characters.
std::string iconv_cp437(uint8_t b) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "no CP437 in the C library";
  char in[1] = {static_cast<char>(b)};
  char out[8] = {};
  char* ip = in;
  char* op = out;
  size_t il = 1, ol = sizeof out;
  const size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return "not converted";
  return std::string(out, sizeof out - ol);
}

TEST(Cp437, UpperHalfIsTheCodePageOfTheCLibrary) {
  for (int b = 0x80; b <= 0xFF; ++b)
    EXPECT_EQ(utf8_of(static_cast<uint8_t>(b)), iconv_cp437(static_cast<uint8_t>(b))) << b;
}

TEST(Cp437, ControlBytesAreDistinctVisibleGlyphs) {
  const struct {
    uint8_t byte;
    const char* glyph;
  } named[] = {{0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x09, "\u25CB"},
               {0x0A, "\u25D9"}, {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x7F, "\u2302"}};
  for (const auto& n : named) EXPECT_EQ(utf8_of(n.byte), n.glyph) << int{n.byte};
  std::set<char32_t> seen;
  for (int b = 0x01; b <= 0x7F; b = b == 0x1F ? 0x7F : b + 1) {
    const char32_t c = cp437_char(static_cast<uint8_t>(b));
    EXPECT_GE(c, char32_t{0xA0}) << b;  // neither ASCII nor a C0 or C1 control
    EXPECT_TRUE(seen.insert(c).second) << b;
  }
}

struct Shown {
  const char* what;
  std::string in;
  const char* utf8;
  const char* ascii;
};

TEST(ScreenText, DosTextByteForByte) {
  const Shown cases[] = {
      {"plain ASCII", "README  TXT", "README  TXT", "README  TXT"},
      {"title set", "\x1b]0;X\x07", "\u2190]0;X\u2022", "?]0;X?"},
      {"clear screen and reset",
       "\x1b[2J\x1b"
       "c",
       "\u2190[2J\u2190c", "?[2J?c"},
      {"8-bit CSI",
       "\x9b"
       "2J",
       "\u00A22J", "?2J"},
      {"CP437 letters", "CAF\x90 \x8e", "CAF\u00C9 \u00C4", "CAF? ?"},
      {"NUL, tab, CR LF, DEL", std::string("A\0B\t\r\n\x7f", 7), "A B\u25CB\u266A\u25D9\u2302",
       "A B????"},
      {"the last byte", "\xff", "\u00A0", "?"},
  };
  for (const Shown& c : cases) {
    EXPECT_EQ(screen_text(c.in, ScreenCharset::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(screen_text(c.in, ScreenCharset::kAscii), c.ascii) << c.what;
  }
}

TEST(ScreenText, HostTextKeepsWholeCharacters) {
  const Shown cases[] = {
      {"plain ASCII", "/home/me/a.img", "/home/me/a.img", "/home/me/a.img"},
      {"UTF-8 letters", "/home/me/M\u00FAsica/\u65E5.img", "/home/me/M\u00FAsica/\u65E5.img",
       "/home/me/M?sica/?.img"},
      {"control bytes as glyphs",
       "A: \x1b"
       "c\x07",
       "A: \u2190c\u2022", "A: ?c?"},
      {"raw C1",
       "\x9b"
       "2J",
       "?2J", "?2J"},
      {"encoded C1",
       "\xc2\x9b"
       "2J",
       "?2J", "?2J"},
      {"overlong ESC", "\xc0\x9b", "??", "??"},
      {"cut short", "x\xe2\x82", "x??", "x??"},
      {"a surrogate", "\xed\xa0\x80", "???", "???"},
  };
  for (const Shown& c : cases) {
    EXPECT_EQ(screen_host_text(c.in, ScreenCharset::kUtf8), c.utf8) << c.what;
    EXPECT_EQ(screen_host_text(c.in, ScreenCharset::kAscii), c.ascii) << c.what;
  }
}

TEST(ScreenText, TheConsoleShowsInItsCharsetAndWritesItsOwnBytes) {
  test::FakeBreak breaks;
  test::ScriptedConsole con(breaks);
  con.write("\x1b[1m");
  con.show("\x1b[1m\x9b");
  con.set_charset(ScreenCharset::kAscii);
  con.show("\x1b[1m\x9b");
  con.show_host("\xc3\xa9");
  EXPECT_EQ(con.output(), "\x1b[1m\u2190[1m\u00A2?[1m??");
}

// Line ends and form feeds from outside are characters like every other
// control byte; only what the program writes to CON as its own keeps its
// LF (the terminal adds the CR) and its form feed.
TEST(ScreenText, OutsideLineEndsAndFormFeedsAreCharacters) {
  test::FakeBreak breaks;
  test::ScriptedConsole con(breaks);
  con.show("SAFE\fEVIL\r\n");
  con.write_device("own\n\f");
  con.write_device("cr\r\x1b");
  con.set_charset(ScreenCharset::kAscii);
  con.show("SAFE\fEVIL\r\n");
  EXPECT_EQ(con.output(),
            "SAFE\u2640EVIL\u266A\u25D9"
            "own\n\f"
            "cr\u266A\u2190"
            "SAFE?EVIL??");
}

// Sets the locale variables for one test and puts the old ones back.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (const char* name : kNames)
      if (const char* v = std::getenv(name)) saved_[name] = v;
  }
  ~LocaleVariables() {
    for (const char* name : kNames) {
      auto it = saved_.find(name);
      if (it == saved_.end())
        unsetenv(name);
      else
        setenv(name, it->second.c_str(), 1);
    }
  }
  void set(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* values[] = {lc_all, lc_ctype, lang};
    for (size_t i = 0; i < 3; ++i)
      if (values[i])
        setenv(kNames[i], values[i], 1);
      else
        unsetenv(kNames[i]);
  }

 private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::map<std::string, std::string> saved_;
};

TEST(ScreenLocale, TheCharsetIsTheLocales) {
  const struct {
    const char *what, *lc_all, *lc_ctype, *lang;
    ScreenCharset charset;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, ScreenCharset::kAscii},
      {"LC_ALL UTF-8", "C.UTF-8", nullptr, nullptr, ScreenCharset::kUtf8},
      {"LC_CTYPE UTF-8", nullptr, "C.utf8", nullptr, ScreenCharset::kUtf8},
      {"LANG UTF-8", nullptr, nullptr, "C.UTF-8", ScreenCharset::kUtf8},
      {"LC_ALL C before LANG UTF-8", "C", nullptr, "C.UTF-8", ScreenCharset::kAscii},
      {"POSIX", nullptr, nullptr, "POSIX", ScreenCharset::kAscii},
      {"a UTF-8 locale not installed", "xx_YY.UTF-8", nullptr, nullptr, ScreenCharset::kUtf8},
      {"a locale not installed", "xx_YY", nullptr, nullptr, ScreenCharset::kAscii},
      {"a name that says utf8 in small letters", nullptr, "xx_YY.utf8@euro", nullptr,
       ScreenCharset::kUtf8},
      {"LC_CTYPE C before LANG UTF-8", nullptr, "C", "C.UTF-8", ScreenCharset::kAscii},
      {"LC_ALL empty, LANG UTF-8", "", nullptr, "C.UTF-8", ScreenCharset::kUtf8},
  };
  LocaleVariables vars;
  for (const auto& c : cases) {
    vars.set(c.lc_all, c.lc_ctype, c.lang);
    EXPECT_EQ(terminal::screen_charset(), c.charset) << c.what;
    // The program's own locale stays the C one.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << c.what;
  }
}

TEST(ScreenLocale, TheTerminalConsoleTakesIt) {
  LocaleVariables vars;
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  for (ScreenCharset charset : {ScreenCharset::kUtf8, ScreenCharset::kAscii}) {
    vars.set(charset == ScreenCharset::kUtf8 ? "C.UTF-8" : "C", nullptr, nullptr);
    TerminalConsole con(in[0], out[1]);
    EXPECT_EQ(con.charset(), charset);
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

}  // namespace
}  // namespace disklore
