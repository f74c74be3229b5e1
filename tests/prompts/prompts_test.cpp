#include "prompts/prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "support/test_platform.h"

namespace disklore::test {
namespace {

struct LineCase {
  const char* name;
  uint16_t size;
  const char* keys;
  const char* line;  // null: none
  const char* echo;  // every byte written
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const LineCase& c, std::ostream* os) {
  *os << c.name;
}

class GetnameTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(GetnameTest, ReadsTheLineAndEchoesExactly) {
  const LineCase& c = GetParam();
  TestPlatform t(c.keys);
  Line line = getname(t.ctx, c.size);
  if (c.line) {
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, c.line);
  } else {
    EXPECT_FALSE(line);
  }
  EXPECT_EQ(t.out(), c.echo);
  EXPECT_EQ(t.console.keys_left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GetnameTest,
    ::testing::Values(
        LineCase{"upper_cased", 12, "work<ret>", "WORK", "\x1b[KWORK\n"},
        LineCase{"empty_gives_none", 12, "<ret>", nullptr, "\n"},
        LineCase{"blanks_kept", 12, "<space><space><ret>", "  ", "\x1b[K  \n"},
        LineCase{"full_line_bells", 12, "abcdefghijkl<ret>", "ABCDEFGHIJK",
                 "\x1b[KABCDEFGHIJK\a\n"},
        LineCase{"backspace_on_empty_only_erases", 12, "<bs><bs>a<ret>", "A",
                 "\x1b[K\x1b[K\x1b[KA\n"},
        LineCase{"backspace_to_empty_erases_again", 12, "ab<bs><bs>c<ret>", "C",
                 "\x1b[KAB\b \b\b \b\x1b[KC\n"},
        LineCase{"control_key_bells", 12, "a<c-a><esc><x7f>b<ret>", "AB", "\x1b[KA\a\a\aB\n"},
        LineCase{"extended_key_refused_whole", 12, "a<f1><left>b<ret>", "AB", "\x1b[KA\a\aB\n"},
        LineCase{"size_one_takes_nothing", 1, "a<ret>", nullptr, "\x1b[K\a\n"},
        // Kept as typed, shown as the screen shows such a byte.
        LineCase{"code_page_letters_echoed_as_shown", 12, "th<x82><ret>", "TH\x82",
                 "\x1b[KTH\u00e9\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Getname, OutOfMemoryGivesNoneAndSaysSo) {
  TestPlatform t("abc<ret>");
  t.core.set_budget(t.core.used() + 11);  // one byte short of the 12-byte line
  EXPECT_FALSE(getname(t.ctx, 12));
  EXPECT_EQ(t.out(), "\aOut of memory in getname\n");
  EXPECT_EQ(t.console.keys_left(), 4u);  // no key was read
}

TEST(Getname, TheLineCostsItsBufferUntilReleased) {
  TestPlatform t("abc<ret>");
  size_t before = t.core.used();
  {
    Line line = getname(t.ctx, 60);
    EXPECT_EQ(t.core.used(), before + 60);
  }
  EXPECT_EQ(t.core.used(), before);
}

struct NumCase {
  const char* name;
  int32_t def;
  const char* keys;
  int32_t result;
  const char* output;
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const NumCase& c, std::ostream* os) {
  *os << c.name;
}

class GetnumTest : public ::testing::TestWithParam<NumCase> {};

TEST_P(GetnumTest, Converts) {
  const NumCase& c = GetParam();
  TestPlatform t(c.keys);
  EXPECT_EQ(getnum(t.ctx, c.def), c.result);
  EXPECT_EQ(t.out(), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, GetnumTest,
    ::testing::Values(
        NumCase{"enter_takes_default", 3000, "<ret>", 3000, ": 3000    \x1b[8D\n"},
        NumCase{"digits", 3000, "12<ret>", 12, ": 3000    \x1b[8D\x1b[K12\n"},
        NumCase{"trailing_letters_ignored", 0, "12abc<ret>", 12, ": 0       \x1b[8D\x1b[K12ABC\n"},
        NumCase{"negative", 7, "-5<ret>", -5, ": 7       \x1b[8D\x1b[K-5\n"},
        NumCase{"leading_blank", 7, "<space>9<ret>", 9, ": 7       \x1b[8D\x1b[K 9\n"},
        NumCase{"letters_ask_again", 80, "abc<ret>4<ret>", 4,
                ": 80      \x1b[8D\x1b[KABC\n"
                "\aMust enter a number (or just hit return for default)"
                ": 80      \x1b[8D\x1b[K4\n"},
        NumCase{"nine_characters_at_most", 0, "1234567890<ret>", 123456789,
                ": 0       \x1b[8D\x1b[K123456789\a\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Getyn, FoldsCaseAndInsists) {
  TestPlatform t("y");
  EXPECT_EQ(getyn(t.ctx), 'Y');
  EXPECT_EQ(t.out(), "y\n");

  TestPlatform u("<ret>xN");
  EXPECT_EQ(getyn(u.ctx), 'N');
  EXPECT_EQ(u.out(), "\r\nY or N answer required: x\nY or N answer required: N\n");
}

TEST(Getyn, ExtendedKeyIsNoAnswer) {
  // A function or cursor key is one key that is no answer, even when its
  // scan code is the code of a letter (Shift-F6 59h is Y, Alt-F7 6Eh is n).
  struct Case {
    const char* keys;
    char answer;
  };
  const Case cases[] = {{"<f1>n", 'N'}, {"<s59>n", 'N'}, {"<s6e>y", 'Y'}};
  for (const Case& c : cases) {
    TestPlatform t(c.keys);
    EXPECT_EQ(getyn(t.ctx), c.answer) << c.keys;
    EXPECT_EQ(t.out(),
              std::string("\nY or N answer required: ") + c.keys[std::strlen(c.keys) - 1] + "\n")
        << c.keys;
  }
}

TEST(Pauses, EraseTheirLineAfterAnyKey) {
  struct Case {
    void (*pause)(Context&);
    const char* text;
  };
  const Case cases[] = {{anykey, "Hit any key for main menu...\r\x1b[K"},
                        {prnready, "Ready printer, hit any key... \r\x1b[K"}};
  for (const Case& c : cases) {
    // A function or cursor key ends the pause whole: its scan code must not
    // reach the menu as a command (the down arrow as P).
    for (const char* keys : {"aq", "<down>q", "<f5>q"}) {
      TestPlatform t(keys);
      c.pause(t.ctx);
      EXPECT_EQ(t.out(), c.text) << keys;
      EXPECT_EQ(t.console.read_noecho(), 'q') << keys;
    }
  }
}

TEST(What, BellsAndAsks) {
  TestPlatform t;
  what(t.ctx);
  EXPECT_EQ(t.out(), "\n\aWhat?\n");
}

TEST(Prompts, BreakOnlySetsTheFlag) {
  TestPlatform t("a<break>b<ret>");
  t.breaks.install(&t.ctx.breakflag);
  Line line = getname(t.ctx, 12);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "AB");
  EXPECT_EQ(t.ctx.breakflag, 1);
}

}  // namespace
}  // namespace disklore::test
