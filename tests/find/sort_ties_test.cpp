// The find's sort across catalogues keeps files equal by every key in the
// order of the inputs and of their catalogues, however many there are: six
// hundred files in few ties, past the handful a sort keeps in order anyway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "find/find_sort.h"
#include "reports/option_list.h"
#include "reports/sorting.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

constexpr uint16_t kFiles = 300;

// File i of either catalogue: its size one of three, its date one of two,
// its disk WORK or ARCH; its name its own.
uint32_t size_of(uint16_t i) {
  return 100u + i % 3;
}
uint16_t date_of(uint16_t i) {
  return static_cast<uint16_t>(pack_date(1990, 1, 1) + i % 2);
}
uint16_t disk_of(uint16_t i) {
  return static_cast<uint16_t>(i / 7 % 2);
}

void build_ties(Context& ctx, int which) {
  add_disk(ctx, "WORK       ", 1, 1, 0, 0, 0, 'N');
  add_disk(ctx, "ARCH       ", 1, 1, 0, 0, 0, 'N');
  for (uint16_t i = 0; i < kFiles; ++i) {
    char name[9];
    std::snprintf(name, sizeof name, "%c%03u", which ? 'B' : 'A', i);
    add_file(ctx, {name, "DAT", date_of(i), pack_time(12, 0, 0), size_of(i), disk_of(i), 0,
                   std::nullopt, std::nullopt});
  }
}

struct Tie {
  const char* keys;
  // Whether file i comes before file j by the keys (neither: a tie).
  bool (*before)(uint16_t i, uint16_t j);
};

const Tie kTies[] = {
    {"5", [](uint16_t i, uint16_t j) { return size_of(i) < size_of(j); }},
    {"-6", [](uint16_t i, uint16_t j) { return date_of(i) > date_of(j); }},
    // ARCH before WORK: a key read from the files, none taken out first.
    {"3", [](uint16_t i, uint16_t j) { return disk_of(i) > disk_of(j); }},
    {"-5,3",
     [](uint16_t i, uint16_t j) {
       if (size_of(i) != size_of(j)) return size_of(i) > size_of(j);
       return disk_of(i) > disk_of(j);
     }},
    {"6,-5",
     [](uint16_t i, uint16_t j) {
       if (date_of(i) != date_of(j)) return date_of(i) < date_of(j);
       return size_of(i) > size_of(j);
     }},
};

TEST(FindSortTies, FilesEqualByEveryKeyKeepTheInputsOrder) {
  TestPlatform a, b;
  a.make_tables();
  b.make_tables();
  build_ties(a.ctx, 0);
  build_ties(b.ctx, 1);
  std::vector<FoundFile> all;
  for (uint16_t f = 0; f < kFiles; ++f) all.push_back({&a.ctx.db, &a.ctx.db.file(f), 0, f, {}});
  for (uint16_t f = 0; f < kFiles; ++f) all.push_back({&b.ctx.db, &b.ctx.db.file(f), 1, f, {}});
  for (const Tie& t : kTies) {
    SortKeys keys;
    ASSERT_FALSE(take_sort_keys(read_option_list(t.keys), keys).has_value());
    // The order the keys give, ties in input order: catalogue, then file.
    std::vector<std::pair<uint32_t, uint16_t>> expected;
    for (const FoundFile& f : all) expected.emplace_back(f.catalogue, f.index);
    std::sort(expected.begin(), expected.end(), [&](const auto& x, const auto& y) {
      if (t.before(x.second, y.second)) return true;
      if (t.before(y.second, x.second)) return false;
      return x < y;
    });
    std::vector<FoundFile> got = all;
    sort_found(got, keys);
    ASSERT_EQ(got.size(), expected.size());
    size_t first_wrong = got.size();
    for (size_t n = 0; n < got.size() && first_wrong == got.size(); ++n)
      if (got[n].catalogue != expected[n].first || got[n].index != expected[n].second)
        first_wrong = n;
    EXPECT_EQ(first_wrong, got.size()) << t.keys << ": the first file out of order";
  }
}

}  // namespace
}  // namespace disklore::test
