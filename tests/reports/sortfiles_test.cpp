#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "reports/dialogue_texts.h"
#include "reports/sorting.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

// The rich sample in the reverse of its name order, so that neither "left
// alone" nor "file-number order" passes for the other.
const std::vector<uint16_t> kStart = {4, 5, 2, 1, 0, 6, 3};

std::vector<uint16_t> order_of(const Database& db) {
  return {db.fileorder.begin(), db.fileorder.begin() + db.nf};
}

struct SortCase {
  const char* name;
  const char* line;  // typed, upper case
  Proceed result;
  std::string output;  // after the echo of the line
  std::vector<uint16_t> order;
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const SortCase& c, std::ostream* os) {
  *os << c.name;
}

class SortfilesTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortfilesTest, SortsOrLeavesTheOrder) {
  const SortCase& c = GetParam();
  TestPlatform t(std::string(c.line) + "<ret>");
  t.make_tables();
  build_rich(t.ctx);
  std::copy(kStart.begin(), kStart.end(), t.ctx.db.fileorder.begin());
  std::vector<const FileRec*> records;
  for (uint16_t f = 0; f < t.ctx.db.nf; ++f) records.push_back(&t.ctx.db.file(f));
  SortKeys keys;
  EXPECT_EQ(sortfiles(t.ctx, keys), c.result);
  EXPECT_EQ(t.out(), kSortMenu + typed(c.line) + c.output);
  EXPECT_EQ(order_of(t.ctx.db), c.order);
  for (uint16_t f = 0; f < t.ctx.db.nf; ++f)
    EXPECT_EQ(&t.ctx.db.file(f), records[f]) << "records never move";
}

const std::string kSorted = "Sorting...\n";

INSTANTIATE_TEST_SUITE_P(
    Dialogues, SortfilesTest,
    ::testing::Values(
        SortCase{"empty_line_abandons", "", Proceed::kStop, "", kStart},
        SortCase{"no_number_says_what", "NAME", Proceed::kStop, "\n\aWhat?\n", kStart},
        SortCase{"nine_is_illegal", "9", Proceed::kStop, "\aIllegal sort option 9\n", kStart},
        SortCase{"minus_nine_is_illegal", "-9", Proceed::kStop, "\aIllegal sort option -9\n",
                 kStart},
        SortCase{"illegal_after_legal_changes_nothing", "1,2,10", Proceed::kStop,
                 "\aIllegal sort option 10\n", kStart},
        SortCase{"huge_is_illegal_not_wrapped", "65537", Proceed::kStop,
                 "\aIllegal sort option 65537\n", kStart},
        SortCase{"zero_leaves_the_order", "0", Proceed::kGoOn, "", kStart},
        SortCase{"zero_first_leaves_the_order", "0,1", Proceed::kGoOn, "", kStart},
        SortCase{"by_name", "1", Proceed::kGoOn, kSorted, {3, 6, 0, 1, 2, 5, 4}},
        SortCase{"newest_first", "-6", Proceed::kGoOn, kSorted, {3, 2, 1, 6, 4, 5, 0}},
        SortCase{
            "zero_in_the_middle_skipped", "3,0,-5", Proceed::kGoOn, kSorted, {3, 1, 0, 2, 5, 4, 6}},
        SortCase{"no_category_first", "7,1", Proceed::kGoOn, kSorted, {3, 1, 5, 2, 4, 6, 0}},
        SortCase{"no_category_last", "-7,1", Proceed::kGoOn, kSorted, {6, 0, 4, 2, 3, 1, 5}},
        SortCase{"root_first", "4,1", Proceed::kGoOn, kSorted, {3, 6, 0, 5, 1, 2, 4}},
        SortCase{"blanks_after_commas", "4, 1", Proceed::kGoOn, kSorted, {3, 6, 0, 5, 1, 2, 4}},
        SortCase{
            "ninth_ignored", "4,1,0,0,0,0,0,0,9", Proceed::kGoOn, kSorted, {3, 6, 0, 5, 1, 2, 4}},
        SortCase{"comments_none_first_then_bytes",
                 "8,1",
                 Proceed::kGoOn,
                 kSorted,
                 {3, 4, 2, 1, 5, 6, 0}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Sortfiles, KeysKeptForTheComparator) {
  TestPlatform t("-6,3<ret>");
  t.make_tables();
  build_rich(t.ctx);
  SortKeys keys;
  ASSERT_EQ(sortfiles(t.ctx, keys), Proceed::kGoOn);
  EXPECT_EQ(keys.count, 2);
  EXPECT_EQ(keys.key[0], 6);
  EXPECT_EQ(keys.dir[0], -1);
  EXPECT_EQ(keys.key[1], 3);
  EXPECT_EQ(keys.dir[1], 1);
}

TEST(Sortfiles, AnAbandonedDialogueKeepsTheKeys) {
  TestPlatform t("5<ret>1,12<ret>");
  t.make_tables();
  build_rich(t.ctx);
  SortKeys keys;
  ASSERT_EQ(sortfiles(t.ctx, keys), Proceed::kGoOn);
  ASSERT_EQ(sortfiles(t.ctx, keys), Proceed::kStop);
  EXPECT_EQ(keys.count, 1);
  EXPECT_EQ(keys.key[0], 5);
}

TEST(Sortfiles, OneFileOrAllEqualStillSorts) {
  TestPlatform t("1<ret>");
  t.make_tables();
  add_disk(t.ctx, "WORK       ", 0, 0, 1, 0, 0, 'N');
  add_file(t.ctx, {"ONE", "", 0, 0, 0, 0, 0, std::nullopt, std::nullopt});
  SortKeys keys;
  EXPECT_EQ(sortfiles(t.ctx, keys), Proceed::kGoOn);
  EXPECT_EQ(t.out(), kSortMenu + typed("1") + kSorted);
  EXPECT_EQ(order_of(t.ctx.db), std::vector<uint16_t>{0});

  TestPlatform u("2<ret>");
  u.make_tables();
  add_disk(u.ctx, "WORK       ", 0, 0, 40, 0, 0, 'N');
  for (int i = 0; i < 40; ++i)
    add_file(u.ctx, {"SAME", "TXT", 0, 0, 0, 0, 0, std::nullopt, std::nullopt});
  std::reverse(u.ctx.db.fileorder.begin(), u.ctx.db.fileorder.begin() + 40);
  EXPECT_EQ(sortfiles(u.ctx, keys), Proceed::kGoOn);
  std::vector<uint16_t> order = order_of(u.ctx.db);
  std::sort(order.begin(), order.end());
  for (uint16_t i = 0; i < 40; ++i) EXPECT_EQ(order[i], i) << "a permutation";
}

// Whatever the first key, the order the dialogue leaves is the order of
// filecmp, and every file is in it once.
TEST(Sortfiles, EveryFirstKeyOrdersAsFilecmp) {
  for (int first = -8; first <= 8; ++first) {
    if (first == 0) continue;
    const std::string line = std::to_string(first) + ",-1,2";
    TestPlatform t(line + "<ret>");
    t.make_tables();
    build_rich(t.ctx);
    SortKeys keys;
    ASSERT_EQ(sortfiles(t.ctx, keys), Proceed::kGoOn) << line;
    const Database& db = t.ctx.db;
    std::vector<uint16_t> order = order_of(db);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [&](uint16_t a, uint16_t b) {
      return filecmp(db, keys, a, b) < 0;
    })) << line;
    std::sort(order.begin(), order.end());
    for (uint16_t i = 0; i < db.nf; ++i) EXPECT_EQ(order[i], i) << line;
  }
}

TEST(Sortfiles, TheKeyLineIsReleased) {
  TestPlatform t("1<ret>");
  t.make_tables();
  build_rich(t.ctx);
  size_t before = t.core.used();
  SortKeys keys;
  ASSERT_EQ(sortfiles(t.ctx, keys), Proceed::kGoOn);
  EXPECT_EQ(t.core.used(), before);
}

}  // namespace
}  // namespace disklore::test
