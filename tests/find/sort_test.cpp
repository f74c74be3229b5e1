// The find's sort across catalogues gives the order filecmp's comparison
// gives, files equal by every key in input order, whatever keys it takes
// out of the files beforehand.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "find/find_sort.h"
#include "platform/clock.h"
#include "reports/file_compare.h"
#include "reports/option_list.h"
#include "reports/sorting.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

// Names with bytes above 127 and ones that begin alike, sizes above 2 GiB,
// alike dates with other times, texts absent and present; across two
// catalogues with disks of the same name.
void build_one(Context& ctx, int which) {
  add_disk(ctx, which ? "WORK       " : "ARCHIVE    ", 1, 1, 0, 1, 0, 'N');
  add_disk(ctx, "WORK       ", 1, 1, 0, 0, 0, 'N');
  add_subdir(ctx, which ? "\\B" : "\\A", 0);
  const uint16_t d = pack_date(1990, 1, 15);
  add_file(ctx, {"A", "TXT", d, pack_time(1, 0, 0), 10, 0, 0, std::nullopt, "X"});
  add_file(ctx, {"AB", "", d, pack_time(0, 0, 0), 4294967291u, 1, 0, "c", std::nullopt});
  add_file(ctx, {"\x82TE", "\x81", pack_date(1988, 2, 1), 0, 10, 0, 1, "", ""});
  add_file(ctx, {"ABCDEFGH", "EXE", d, pack_time(1, 0, 0), 2000000000, 1, 0, std::nullopt,
                 std::nullopt});
  add_file(ctx, {"ABCDEFGG", "EXE", d, pack_time(1, 0, 0), which ? 10u : 11u, 0, 1, "b", "Y"});
  add_file(ctx, {"A", "TX", pack_date(2001, 1, 1), 0, 0, 1, 0, "a", "X"});
}

TEST(FindSort, TheOrderOfTheComparisonWhateverTheKeys) {
  TestPlatform a, b;
  a.make_tables();
  b.make_tables();
  build_one(a.ctx, 0);
  build_one(b.ctx, 1);
  std::vector<FoundFile> all;
  for (const Database* db : {&a.ctx.db, &b.ctx.db})
    for (uint16_t f = 0; f < db->nf; ++f)
      all.push_back(FoundFile{db, &db->file(f), db == &a.ctx.db ? 0u : 1u, f, {}});
  for (const char* typed : {"1", "-1", "2", "-2", "5", "-5", "6", "-6", "-5,1", "6,-2", "1,2",
                            "3,1", "-4,5", "7,1", "-8", "5,6,1", "2,1,3,4,5,6,7,8"}) {
    SortKeys keys;
    ASSERT_FALSE(take_sort_keys(read_option_list(typed), keys).has_value());
    std::vector<FoundFile> expected = all;
    std::stable_sort(expected.begin(), expected.end(), [&](const FoundFile& x, const FoundFile& y) {
      return file_compare::files_across(keys, *x.db, *x.file, *y.db, *y.file) < 0;
    });
    std::vector<FoundFile> got = all;
    sort_found(got, keys);
    std::string e, g;
    for (const FoundFile& f : expected)
      e += std::to_string(f.catalogue) + ":" + std::to_string(f.index) + " ";
    for (const FoundFile& f : got)
      g += std::to_string(f.catalogue) + ":" + std::to_string(f.index) + " ";
    EXPECT_EQ(g, e) << typed;
  }
}

}  // namespace
}  // namespace disklore::test
