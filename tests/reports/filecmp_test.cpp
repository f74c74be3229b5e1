#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "reports/sorting.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

enum File : uint16_t { kAb, kAbc, kAbHigh, kLowerAb, kAbAgain };

// Names, disks, paths and texts that differ just at the places the byte
// order decides: the end of a string, a high byte, letter case.
void build_catalogue(TestPlatform& t) {
  t.make_tables();
  Context& ctx = t.ctx;
  add_disk(ctx, "AB         ", 0, 0, 3, 0, 0, 'N');
  add_disk(ctx, "ABC        ", 0, 0, 2, 2, 0, 'N');
  add_subdir(ctx, "\\SUB", 1);
  add_subdir(ctx, "\\SUB\\DEEP", 1);
  const uint16_t day = pack_date(1988, 7, 8), later = pack_date(1988, 7, 9);
  add_file(ctx, {"AB", "", day, pack_time(9, 0, 0), 10, 0, 0, std::nullopt, std::nullopt});
  add_file(ctx, {"ABC", "X", day, pack_time(9, 0, 2), 4294967291u, 1, 1, "Zed", ""});
  add_file(ctx, {"AB\xE9", "X", later, 0, 10, 0, 0, "apple", "a"});
  add_file(ctx, {"aB", "\xE9", later, 0, 7, 1, 2, "Zed", "\xE9"});
  add_file(ctx, {"AB", "", day, pack_time(9, 0, 0), 10, 0, 0, std::nullopt, std::nullopt});
}

SortKeys keys_of(const std::vector<int>& typed) {
  SortKeys k;
  for (int o : typed) {
    k.key[k.count] = static_cast<uint16_t>(o < 0 ? -o : o);
    k.dir[k.count] = static_cast<int16_t>(o < 0 ? -1 : 1);
    ++k.count;
  }
  return k;
}

struct CmpCase {
  const char* name;
  std::vector<int> keys;  // as typed in the dialogue
  uint16_t a, b;
  int result;
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const CmpCase& c, std::ostream* os) {
  *os << c.name;
}

class FilecmpTest : public ::testing::TestWithParam<CmpCase> {};

TEST_P(FilecmpTest, ComparesByTheKeys) {
  const CmpCase& c = GetParam();
  TestPlatform t;
  build_catalogue(t);
  SortKeys keys = keys_of(c.keys);
  EXPECT_EQ(filecmp(t.ctx.db, keys, c.a, c.b), c.result);
  EXPECT_EQ(filecmp(t.ctx.db, keys, c.b, c.a), -c.result) << "the other way round";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FilecmpTest,
    ::testing::Values(CmpCase{"shorter_name_first", {1}, kAb, kAbc, -1},
                      CmpCase{"high_byte_before_the_end", {1}, kAbHigh, kAb, -1},
                      CmpCase{"high_byte_before_letters", {1}, kAbHigh, kAbc, -1},
                      CmpCase{"capitals_before_lower_case", {1}, kAb, kLowerAb, -1},
                      CmpCase{"equal_names", {1}, kAb, kAbAgain, 0},
                      CmpCase{"decreasing_name", {-1}, kAb, kAbc, 1},
                      CmpCase{"empty_extension_first", {2}, kAb, kAbc, -1},
                      CmpCase{"high_byte_extension_first", {2}, kLowerAb, kAbc, -1},
                      CmpCase{"blank_filled_disk_name_first", {3}, kAb, kAbc, -1},
                      CmpCase{"same_disk", {3}, kAb, kAbHigh, 0},
                      CmpCase{"root_before_subdirectories", {4}, kAb, kAbc, -1},
                      CmpCase{"path_that_ends_first", {4}, kAbc, kLowerAb, -1},
                      CmpCase{"same_subdirectory", {4}, kAb, kAbHigh, 0},
                      CmpCase{"four_gib_after_ten_bytes", {5}, kAbc, kAb, 1},
                      CmpCase{"equal_sizes", {5}, kAb, kAbHigh, 0},
                      CmpCase{"same_day_earlier_time_first", {6}, kAb, kAbc, -1},
                      CmpCase{"newest_first_by_time_too", {-6}, kAb, kAbc, 1},
                      CmpCase{"date_before_time", {6}, kAbHigh, kAbc, 1},
                      CmpCase{"same_date_and_time", {6}, kAbHigh, kLowerAb, 0},
                      CmpCase{"no_category_first", {7}, kAb, kAbc, -1},
                      CmpCase{"no_category_last_decreasing", {-7}, kAb, kAbc, 1},
                      CmpCase{"no_categories_equal", {7}, kAb, kAbAgain, 0},
                      CmpCase{"empty_category_before_text", {7}, kAbc, kAbHigh, -1},
                      CmpCase{"high_byte_category_first", {7}, kLowerAb, kAbc, -1},
                      CmpCase{"no_comment_first", {8}, kAb, kAbc, -1},
                      CmpCase{"capital_comment_before_lower_case", {8}, kAbc, kAbHigh, -1},
                      CmpCase{"equal_comments", {8}, kAbc, kLowerAb, 0},
                      CmpCase{"key_zero_is_equal", {0}, kAb, kAbc, 0},
                      CmpCase{"key_zero_skipped", {0, 1}, kAb, kAbc, -1},
                      CmpCase{"first_difference_decides", {5, 1}, kAb, kAbHigh, 1},
                      CmpCase{"later_key_keeps_its_direction", {-5, -1}, kAb, kAbHigh, -1},
                      CmpCase{"earlier_key_decides_alone", {4, -1}, kAb, kAbc, -1},
                      CmpCase{"every_key_equal", {1, 2, 3, 4, 5, 6, 7, 8}, kAb, kAbAgain, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

// std::sort needs a strict weak ordering: for every key, transitive and
// consistent among all files.
TEST(Filecmp, OrdersEveryTripleConsistently) {
  TestPlatform t;
  build_catalogue(t);
  const uint16_t n = t.ctx.db.nf;
  for (int key = -8; key <= 8; ++key) {
    SortKeys keys = keys_of({key});
    for (uint16_t a = 0; a < n; ++a)
      for (uint16_t b = 0; b < n; ++b)
        for (uint16_t c = 0; c < n; ++c) {
          int ab = filecmp(t.ctx.db, keys, a, b), bc = filecmp(t.ctx.db, keys, b, c);
          int ac = filecmp(t.ctx.db, keys, a, c);
          if (ab <= 0 && bc <= 0) {
            EXPECT_LE(ac, 0) << key << ": " << a << b << c;
          }
          if (ab == 0 && bc == 0) {
            EXPECT_EQ(ac, 0) << key << ": " << a << b << c;
          }
        }
  }
}

}  // namespace
}  // namespace disklore::test
