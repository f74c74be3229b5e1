#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/clock.h"
#include "reports/dialogue_texts.h"
#include "reports/selection.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

struct DialogueCase {
  const char* name;
  const char* keys;
  Proceed result;
  std::string output;  // after the options
  const char* chosen;  // the switches set, as option digits
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.name;
}

class GetselTest : public ::testing::TestWithParam<DialogueCase> {};

TEST_P(GetselTest, AsksAndAnswersExactly) {
  const DialogueCase& c = GetParam();
  TestPlatform t(c.keys);
  SelCrit sel;
  EXPECT_EQ(getsel(t.ctx, sel), c.result);
  EXPECT_EQ(t.out(), kSelMenu + c.output);
  EXPECT_EQ(t.console.keys_left(), 0u);
  std::string chosen;
  for (SelOption o : kSelOptions)
    if (sel.on[o]) chosen += static_cast<char>('0' + static_cast<int>(o));
  EXPECT_EQ(chosen, c.chosen);
}

const std::string kSpec = "Enter file selection spec: ";
const std::string kDisk = "Enter disk name: ";

INSTANTIATE_TEST_SUITE_P(
    Dialogues, GetselTest,
    ::testing::Values(
        DialogueCase{"empty_line_abandons_quietly", "<ret>", Proceed::kStop, typed(""), ""},
        DialogueCase{"no_number_says_what", "abc<ret>", Proceed::kStop,
                     typed("ABC") + "\n\aWhat?\n", ""},
        DialogueCase{"zero_alone_selects_all", "0<ret>", Proceed::kGoOn, typed("0"), ""},
        DialogueCase{"nine_is_illegal", "9<ret>", Proceed::kStop,
                     typed("9") + "\aIllegal selection option 9\n", ""},
        DialogueCase{"minus_one_is_illegal", "-1<ret>", Proceed::kStop,
                     typed("-1") + "\aIllegal selection option -1\n", ""},
        DialogueCase{"huge_number_is_illegal_not_wrapped", "65537<ret>", Proceed::kStop,
                     typed("65537") + "\aIllegal selection option 65537\n", ""},
        DialogueCase{"illegal_stops_before_later_options", "8,9,3<ret>", Proceed::kStop,
                     typed("8,9,3") + "Configured exceptions will be excluded\n" +
                         "\aIllegal selection option 9\n",
                     "8"},
        DialogueCase{"zero_and_three", "0,3<ret>work<ret>", Proceed::kGoOn,
                     typed("0,3") + kDisk + typed("WORK"), "3"},
        DialogueCase{
            "blank_after_comma_reads_both", "8, 3<ret>w<ret>", Proceed::kGoOn,
            typed("8, 3") + "Configured exceptions will be excluded\n" + kDisk + typed("W"), "38"},
        DialogueCase{"no_comma_reads_only_the_first", "8<space>3<ret>", Proceed::kGoOn,
                     typed("8 3") + "Configured exceptions will be excluded\n", "8"},
        DialogueCase{"double_comma_reads_only_the_first", "8,,3<ret>", Proceed::kGoOn,
                     typed("8,,3") + "Configured exceptions will be excluded\n", "8"},
        DialogueCase{"ninth_number_ignored", "0,0,0,0,0,0,0,0,3<ret>", Proceed::kGoOn,
                     typed("0,0,0,0,0,0,0,0,3"), ""},
        DialogueCase{"twentieth_key_bells", "0,0,0,0,0,0,0,0,0,03<ret>", Proceed::kGoOn,
                     "\x1b[K0,0,0,0,0,0,0,0,0,0\a\n", ""},
        DialogueCase{"empty_file_spec_abandons", "1<ret><ret>", Proceed::kStop,
                     typed("1") + kSpec + typed(""), "1"},
        DialogueCase{"each_prompt_in_turn",
                     "1,2,3,4,5,6,7,8<ret>*.com<ret>\\util*<ret>work<ret>"
                     "games<ret>1/1/85<ret>12/31/85<ret>100<ret><ret>n",
                     Proceed::kGoOn,
                     typed("1,2,3,4,5,6,7,8") + kSpec + typed("*.COM") +
                         "Enter subdirectory name (with leading \\): " + typed("\\UTIL*") + kDisk +
                         typed("WORK") + "Enter category: " + typed("GAMES") +
                         "Enter earliest date (MM/DD/YY): " + typed("1/1/85") +
                         "Enter latest date (MM/DD/YY): " + typed("12/31/85") +
                         "Enter minimum size: 0       \x1b[8D" + typed("100") +
                         "Enter maximum file size: 1000000 \x1b[8D" + typed("") +
                         "Y to select only files with, or N without comments: n\n" +
                         "Configured exceptions will be excluded\n",
                     "12345678"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Getsel, StoresEveryAnswer) {
  TestPlatform t(
      "1,2,3,4,5,6,7,8<ret>*.com<ret>\\util*<ret>work<ret>games<ret>1/1/85<ret>12/31/85<ret>"
      "100<ret><ret>n");
  SelCrit sel;
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_EQ(sel.count, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(sel.list[i], i + 1);
  EXPECT_EQ(sel.name, "*");
  EXPECT_EQ(sel.ext, "COM");
  ASSERT_TRUE(sel.subdir && sel.disk && sel.category);
  EXPECT_EQ(*sel.subdir, "\\UTIL*");
  EXPECT_EQ(*sel.disk, "WORK       ");
  EXPECT_EQ(*sel.category, "GAMES");
  EXPECT_EQ(sel.earliest, pack_date(1985, 1, 1));
  EXPECT_EQ(sel.latest, pack_date(1985, 12, 31));
  EXPECT_EQ(sel.minsize, 100);
  EXPECT_EQ(sel.maxsize, 1000000);
  EXPECT_EQ(sel.comment, 'N');
}

TEST(Getsel, EmptyPatternAnswersHoldNoPattern) {
  TestPlatform t("2,3,4<ret><ret><ret><ret>");
  SelCrit sel;
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_FALSE(sel.subdir);
  EXPECT_FALSE(sel.disk) << "nothing is appended to an empty disk name";
  EXPECT_FALSE(sel.category);
}

TEST(Getsel, AnOptionTwiceTakesTheLaterAnswer) {
  TestPlatform t("3,3<ret>first<ret>second<ret>");
  SelCrit sel;
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_EQ(t.out(), kSelMenu + typed("3,3") + kDisk + typed("FIRST") + kDisk + typed("SECOND"));
  EXPECT_EQ(*sel.disk, "SECOND     ");
}

TEST(Getsel, AFullDiskNameGetsNoBlanks) {
  TestPlatform t("3<ret>abcdefghijk<ret>");
  SelCrit sel;
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_EQ(*sel.disk, "ABCDEFGHIJK");
}

// An empty or unreadable date leaves its end of the range open.
TEST(Getsel, DatesThatGiveNoDateLeaveTheRangeOpen) {
  struct Case {
    const char* keys;
    uint16_t earliest, latest;
  };
  const Case cases[] = {
      {"<ret><ret>", 0, 0xFFFF},
      {"1/1/85<ret><ret>", pack_date(1985, 1, 1), 0xFFFF},
      {"<ret>12/31/85<ret>", 0, pack_date(1985, 12, 31)},
      {"12/31<ret>soon<ret>", 0, 0xFFFF},
  };
  for (const Case& c : cases) {
    TestPlatform t(std::string("5<ret>") + c.keys);
    SelCrit sel;
    EXPECT_EQ(getsel(t.ctx, sel), Proceed::kGoOn) << c.keys;
    EXPECT_EQ(sel.earliest, c.earliest) << c.keys;
    EXPECT_EQ(sel.latest, c.latest) << c.keys;
  }
}

TEST(Getsel, SizesRepeatUntilANumber) {
  TestPlatform t("6<ret>abc<ret>-5<ret>12abc<ret>");
  SelCrit sel;
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_EQ(sel.minsize, 0u) << "sizes are unsigned: a negative bound is 0";
  EXPECT_EQ(sel.maxsize, 12u);
  EXPECT_EQ(t.out(), kSelMenu + typed("6") + "Enter minimum size: 0       \x1b[8D" + typed("ABC") +
                         "\aMust enter a number (or just hit return for default)" +
                         ": 0       \x1b[8D" + typed("-5") + "Enter maximum file size" +
                         ": 1000000 \x1b[8D" + typed("12ABC"));
}

TEST(Getsel, EachDialogueClearsTheSwitchesAndKeepsOldValues) {
  TestPlatform t(
      "3,7<ret>work<ret>y"
      "0<ret>");
  SelCrit sel;
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_TRUE(sel.on[SelOption::kDisk] && sel.on[SelOption::kComment]);
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  for (SelOption o : kSelOptions) EXPECT_FALSE(sel.on[o]);
  EXPECT_EQ(*sel.disk, "WORK       ");
  EXPECT_EQ(sel.count, 1);
}

TEST(Getsel, TheOptionLineIsReleased) {
  TestPlatform t("0<ret>");
  SelCrit sel;
  size_t before = t.core.used();
  ASSERT_EQ(getsel(t.ctx, sel), Proceed::kGoOn);
  EXPECT_EQ(t.core.used(), before);
}

TEST(Getsel, NoCoreForTheLineIsAnEmptyLine) {
  TestPlatform t("0<ret>");
  t.core.set_budget(t.core.used() + 19);
  SelCrit sel;
  EXPECT_EQ(getsel(t.ctx, sel), Proceed::kStop);
  EXPECT_EQ(t.out(), kSelMenu + "\aOut of memory in getname\n");
}

}  // namespace
}  // namespace disklore::test
