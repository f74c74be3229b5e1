// The sort by compact keys gives the order of filecmp across catalogues,
// ties in the order of the inputs and of their catalogues: names with
// bytes of 80h and more (before the end of a name), extensions, sizes of
// 2 GiB and more, dates and times, each either way, one key or two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "find/find_sort.h"
#include "reports/option_list.h"
#include "reports/sorting.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

constexpr uint16_t kFiles = 200;

// File i of catalogue `which`: names that share beginnings and end early,
// some with a byte of 80h or more; few extensions, sizes and dates.
void build(Context& ctx, int which) {
  add_disk(ctx, "WORK       ", 1, 1, 0, 0, 0, 'N');
  static const char* const kNames[] = {"A",     "AB", "A\x82",    "ABC",
                                       "\x90Z", "B",  "ABCDEFGH", "AB\x82"};
  static const char* const kExts[] = {"", "C", "\x82X", "CC"};
  for (uint16_t i = 0; i < kFiles; ++i) {
    const auto k = static_cast<uint16_t>(i + which * 3);
    const uint32_t size = k % 5 == 0 ? 0x80000000u + k % 3 : 100u + k % 4;
    add_file(
        ctx,
        {kNames[k % 8], kExts[k / 8 % 4], static_cast<uint16_t>(pack_date(1990, 1, 1) + k % 3),
         pack_time(12, 0, static_cast<int>(k % 2) * 2), size, 0, 0, std::nullopt, std::nullopt});
  }
}

TEST(FindKeyedSort, GivesTheOrderOfTheRecordsSort) {
  TestPlatform a, b;
  a.make_tables();
  b.make_tables();
  build(a.ctx, 0);
  build(b.ctx, 1);
  std::vector<FoundFile> all;
  for (uint16_t f = 0; f < kFiles; ++f) all.push_back({&a.ctx.db, &a.ctx.db.file(f), 0, f, {}});
  for (uint16_t f = 0; f < kFiles; ++f) all.push_back({&b.ctx.db, &b.ctx.db.file(f), 1, f, {}});
  for (const char* list : {"1", "-1", "2", "-2", "5", "-5", "6", "-6", "1,5", "-5,1", "1,-6", "2,1",
                           "-2,-5", "6,2", "5,-6", "-6,5"}) {
    SortKeys keys;
    ASSERT_FALSE(take_sort_keys(read_option_list(list), keys).has_value());
    ASSERT_TRUE(keys_compact(keys)) << list;
    std::vector<FoundFile> expected = all;
    sort_found(expected, keys);
    std::vector<KeyedHit> got;
    for (const FoundFile& f : all) got.push_back(keyed_hit(keys, *f.file, f.catalogue, f.index));
    std::sort(got.begin(), got.end(), keyed_before);
    ASSERT_EQ(got.size(), expected.size());
    size_t first_wrong = got.size();
    for (size_t n = 0; n < got.size() && first_wrong == got.size(); ++n)
      if (got[n].catalogue != expected[n].catalogue || got[n].index != expected[n].index)
        first_wrong = n;
    EXPECT_EQ(first_wrong, got.size()) << list << ": the first file out of order";
  }
  // Beyond one 96-bit number: the records are kept.
  for (const char* list : {"1,1", "3", "4", "7", "8", "1,2,5"}) {
    SortKeys keys;
    ASSERT_FALSE(take_sort_keys(read_option_list(list), keys).has_value());
    EXPECT_FALSE(keys_compact(keys)) << list;
  }
}

}  // namespace
}  // namespace disklore::test
