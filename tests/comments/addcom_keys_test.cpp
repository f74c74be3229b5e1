// The keys of the add-comments screen: each key in through the BIOS read,
// the exact bytes it writes, and what PF5 then stores from the fields.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "comment_screen_support.h"
#include "comments/addcom.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

// The small database: README (no comment) first, PLAY.EXE ("fun", an
// empty category) second; the run starts at README.
struct Editor {
  explicit Editor(const std::string& keys) : t("0<ret>" + keys) {
    t.make_tables();
    build_small(t.ctx);
    addcom(t.ctx, reports);
  }
  TestPlatform t;
  Reports reports;
  const FileRec& file(uint16_t f) const { return t.ctx.db.file(f); }
};

const std::string kReadme = shown({"WORK", "Root", "README", "", "", ""});
const std::string kPlay = shown({"WORK", "\\GAMES", "PLAY", "EXE", "", "", "fun", ""});

// The bytes `keys` write on README before PF10 leaves.
std::string bytes_of(const std::string& keys) {
  Editor e(keys + "<f10>");
  const std::string prefix = all_files_selection() + screen_start() + kReadme;
  const std::string& out = e.t.out();
  EXPECT_EQ(out.substr(0, prefix.size()), prefix);
  EXPECT_GE(out.size(), prefix.size() + kLeaving.size());
  EXPECT_EQ(out.substr(out.size() - kLeaving.size()), kLeaving);
  return out.substr(prefix.size(), out.size() - prefix.size() - kLeaving.size());
}

std::string repeat(const std::string& keys, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += keys;
  return out;
}

// 64 characters, all different enough to see which one moved.
const std::string k64 = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-";

std::string at(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

struct KeyCase {
  const char* name;
  std::string keys;
  std::string bytes;                    // written for the keys
  std::optional<std::string> comment;   // README's after PF5
  std::optional<std::string> category;  // README's after PF5
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.name;
}

class AddcomKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AddcomKeys, WritesExactlyAndStoresTheFields) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(bytes_of(c.keys), c.bytes);
  Editor stored(c.keys + "<f5><f10>");
  const FileRec& f = stored.file(0);
  EXPECT_EQ(f.comment ? std::optional<std::string>(*f.comment) : std::nullopt, c.comment);
  EXPECT_EQ(f.category ? std::optional<std::string>(*f.category) : std::nullopt, c.category);
}

const std::string kBell = "\a";

INSTANTIATE_TEST_SUITE_P(
    Table, AddcomKeys,
    ::testing::Values(
        KeyCase{"TypingEchoesInOvertype", "Ab c", "Ab c", "Ab c", std::nullopt},
        KeyCase{"OvertypeReplacesAtTheCursor", "ab<left>c", "ab" + at(12, 15) + "c", "ac",
                std::nullopt},
        KeyCase{"InsertPushesTheRestRight", "ab<left><ins>c", "ab" + at(12, 15) + "cb" + at(12, 16),
                "acb", std::nullopt},
        KeyCase{"InsertTwiceIsOvertypeAgain", "ab<left><ins><ins>c", "ab" + at(12, 15) + "c", "ac",
                std::nullopt},
        KeyCase{"BackspaceAtZeroDoesNothing", "<bs>", "", std::nullopt, std::nullopt},
        KeyCase{"BackspaceTakesTheCharacterLeft", "ab<left><bs>",
                "ab" + at(12, 15) + at(12, 14) + "b " + at(12, 14), "b", std::nullopt},
        KeyCase{"BackspaceAtTheEnd", "ab<bs>", "ab" + at(12, 15) + " " + at(12, 15), "a",
                std::nullopt},
        KeyCase{"DeleteAtTheCursor", "ab<left><left><del>",
                "ab" + at(12, 15) + at(12, 14) + at(12, 14) + "b " + at(12, 14), "b", std::nullopt},
        KeyCase{"DeleteAtTheEndDoesNothing", "ab<del>", "ab", "ab", std::nullopt},
        KeyCase{"DeleteAtSixtyFourDoesNothing", k64 + "<del>", k64, k64, std::nullopt},
        KeyCase{"LeftAtZeroStays", "<left>", at(12, 14), std::nullopt, std::nullopt},
        KeyCase{"RightAtTheEndStays", "a<right>", "a" + at(12, 15), "a", std::nullopt},
        KeyCase{"RightMovesWithinTheText", "ab<left><left><right>",
                "ab" + at(12, 15) + at(12, 14) + at(12, 15), "ab", std::nullopt},
        KeyCase{"TheSixtyFifthCharacterRingsTheBell", k64 + "x", k64 + kBell, k64, std::nullopt},
        KeyCase{"OvertypeOfTheSixtyFourth", k64 + "<left>x", k64 + at(12, 77) + "x",
                k64.substr(0, 63) + "x", std::nullopt},
        KeyCase{"InsertAtSixtyFourPushesTheLastOut", k64 + "<left><ins>x",
                k64 + at(12, 77) + "x" + at(12, 78), k64.substr(0, 63) + "x", std::nullopt},
        KeyCase{"InsertAtZeroOfAFullField", k64 + repeat("<left>", 64) + "<ins>x",
                k64 +
                    [] {
                      std::string s;
                      for (int c = 77; c >= 14; --c) s += at(12, c);
                      return s;
                    }() +
                    "x" + k64.substr(0, 63) + at(12, 15),
                "x" + k64.substr(0, 63), std::nullopt},
        KeyCase{"EnterTogglesTheFields", "a<ret>b<ret>c", "a" + at(13, 14) + "b" + at(12, 15) + "c",
                "ac", "b"},
        KeyCase{"EscapeAndUnknownKeysRingTheBell", "<esc><up><f11><unknown><nul>", repeat(kBell, 5),
                std::nullopt, std::nullopt},
        KeyCase{"ControlCharactersStoredShownHarmlessly", "<c-a><tab><x1b>z", "\u263a\u25cb\az",
                std::string("\x01\tz"), std::nullopt},
        // A code page 437 letter kept whole, as a selection prompt takes it.
        KeyCase{"ALetterOfTheCodePageKeptWhole", "<x82><xe1>", "\u00e9\u00df",
                std::string("\x82\xe1"), std::nullopt},
        KeyCase{"BlanksOnlyAreNoText", "   <ret>  ", "   " + at(13, 14) + "  ", std::nullopt,
                std::nullopt},
        KeyCase{"PF1WithoutCommentCopiesTheEmptyBuffer", "<f1>", at(12, 14) + "\x1b[K",
                std::nullopt, std::nullopt},
        KeyCase{"PF2ActivatesTheCategory", "<f2>x", at(13, 14) + "\x1b[Kx", std::nullopt, "x"},
        KeyCase{"PF3DrawsCategoryThenComment", "<ret><f3>x",
                at(13, 14) + at(13, 14) + "\x1b[K" + at(12, 14) + "\x1b[Kx", "x", std::nullopt},
        KeyCase{"PF6AndPF7WithoutTextsWriteNothing", "<f6><f7>", "", std::nullopt, std::nullopt},
        KeyCase{"PF8TurnsTheDirectionBothWays", "<f8><f8>",
                "\x1b[0m\x1b[4;42Hbackward" + at(12, 14) + "\x1b[1m\x1b[0m\x1b[4;42Hforward " +
                    at(12, 14) + "\x1b[1m",
                std::nullopt, std::nullopt}),
    [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace disklore::test
