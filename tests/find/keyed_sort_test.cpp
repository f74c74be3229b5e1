// The sort across a shelf, each hit held as its keys' words with the texts
// as ranks in the shelf's table of texts, gives the order of filecmp across
// catalogues, ties in the order of the inputs and of their catalogues:
// names with bytes of 80h and more (before the end of a name), extensions,
// sizes of 2 GiB and more, dates and times, disk names and paths that differ
// from one catalogue to the other, categories and comments absent, empty,
// sharing beginnings and with high bytes; each key either way, alone or
// with others, up to every key.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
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
// some with a byte of 80h or more; few extensions, sizes, dates, texts,
// disks and paths, the disks and paths named otherwise in each catalogue.
void build(Context& ctx, int which) {
  add_disk(ctx, which ? "WORK       " : "ARCHIVE    ", 1, 1, 0, 1, 0, 'N');
  add_disk(ctx, which ? "\x82OLD       " : "WORK       ", 1, 1, 0, 1, 0, 'N');
  add_subdir(ctx, which ? "\\B" : "\\A", 0);
  add_subdir(ctx, which ? "\\A\\\x90" : "\\AB", 1);
  static const char* const kNames[] = {"A",     "AB", "A\x82",    "ABC",
                                       "\x90Z", "B",  "ABCDEFGH", "AB\x82"};
  static const char* const kExts[] = {"", "C", "\x82X", "CC"};
  static const std::optional<std::string_view> kTexts[] = {
      std::nullopt, "", "a", "ab", "a\x82", "Copy of", "b", std::nullopt, "ab"};
  for (uint16_t i = 0; i < kFiles; ++i) {
    const auto k = static_cast<uint16_t>(i + which * 3);
    const uint32_t size = k % 5 == 0 ? 0x80000000u + k % 3 : 100u + k % 4;
    const auto disk = static_cast<uint16_t>(k / 3 % 2);
    const auto subdir = static_cast<uint16_t>(k % 7 % 3 == 0 ? 0 : 1 + disk);
    add_file(ctx,
             {kNames[k % 8], kExts[k / 8 % 4], static_cast<uint16_t>(pack_date(1990, 1, 1) + k % 3),
              pack_time(12, 0, static_cast<int>(k % 2) * 2), size, disk, subdir, kTexts[k % 9],
              kTexts[k / 2 % 9]});
  }
}

using Hit = KeyedHit<kMostSortWords>;

// The hits of `all` as the find holds them: the words of each with its
// texts numbered in one table of the shelf's, then ranked and turned.
std::vector<Hit> keyed(const std::vector<FoundFile>& all, const SortKeys& keys) {
  SortTexts texts;
  auto number = [&](std::string_view t) { return texts.number(t); };
  std::vector<Hit> hits;
  for (const FoundFile& f : all) {
    Hit h{};
    hit_words(keys, *f.db, *f.file, number, h.key.data());
    h.catalogue = f.catalogue;
    h.index = f.index;
    hits.push_back(h);
  }
  const std::vector<uint32_t> ranks = texts.ranks();
  const std::vector<bool> text = text_words(keys);
  for (Hit& h : hits) {
    for (size_t w = 0; w < text.size(); ++w)
      if (text[w] && h.key[w] != 0) h.key[w] = ranks[h.key[w] - 1];
    direct_words(keys, h.key.data(), kMostSortWords);
  }
  return hits;
}

TEST(FindKeyedSort, GivesTheOrderOfTheRecordsSortWhateverTheKeys) {
  TestPlatform a, b;
  a.make_tables();
  b.make_tables();
  build(a.ctx, 0);
  build(b.ctx, 1);
  std::vector<FoundFile> all;
  for (uint16_t f = 0; f < kFiles; ++f) all.push_back({&a.ctx.db, &a.ctx.db.file(f), 0, f, {}});
  for (uint16_t f = 0; f < kFiles; ++f) all.push_back({&b.ctx.db, &b.ctx.db.file(f), 1, f, {}});
  // Each key alone either way, two keys, texts among them, more keys than
  // two, a key twice, every key.
  std::istringstream lists(
      "1 -1 2 -2 5 -5 6 -6 1,5 -5,1 1,-6 2,1 -2,-5 6,2 5,-6 -6,5 3 -3 4 "
      "-4 7 -7 8 -8 3,4 -4,3 7,8 8,-7,1 -8,1 1,1 1,2,5 4,-3,-1 7,6,-5 "
      "2,1,3,4,5,6,7,8 -8,-7,-6,-5,-4,-3,-2,-1");
  for (std::string list; lists >> list;) {
    SortKeys keys;
    ASSERT_FALSE(take_sort_keys(read_option_list(list), keys).has_value());
    ASSERT_LE(sort_words(keys), kMostSortWords) << list;
    std::vector<FoundFile> expected = all;
    sort_found(expected, keys);
    std::vector<Hit> got = keyed(all, keys);
    std::sort(got.begin(), got.end(), keyed_before<kMostSortWords>);
    ASSERT_EQ(got.size(), expected.size());
    size_t first_wrong = got.size();
    for (size_t n = 0; n < got.size() && first_wrong == got.size(); ++n)
      if (got[n].catalogue != expected[n].catalogue || got[n].index != expected[n].index)
        first_wrong = n;
    EXPECT_EQ(first_wrong, got.size()) << list << ": the first file out of order";
  }
}

// Texts equal by their bytes are one rank; the order is of signed bytes,
// 80h and more before the end of a text.
TEST(FindKeyedSort, TextsRankInTheOrderOfTheirBytes) {
  SortTexts t;
  const uint32_t b = t.number("B"), a82 = t.number("A\x82"), a = t.number("A"), ab = t.number("AB"),
                 empty = t.number("");
  EXPECT_EQ(t.number("A"), a);
  const std::vector<uint32_t> r = t.ranks();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_LT(r[empty - 1], r[a82 - 1]);
  EXPECT_LT(r[a82 - 1], r[a - 1]);
  EXPECT_LT(r[a - 1], r[ab - 1]);
  EXPECT_LT(r[ab - 1], r[b - 1]);
  EXPECT_EQ(r[empty - 1], 1u) << "ranks from 1, 0 for an absent text";
}

}  // namespace
}  // namespace disklore::test
