// The pairing of a disk's files by path, name and extension: the walk side
// by side gives what pairing each old file with the first new file of its
// key not yet taken gives, whatever the order, the files out of place and
// the files sharing a key.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "diff/catalogue_diff.h"
#include "diff/diff_fixture.h"
#include "diff/diff_report.h"
#include "diff/file_pairing.h"

namespace disklore::test {
namespace {

using Pair = std::pair<uint32_t, uint32_t>;

struct Loaded {
  LoadResult a, b;
};

// One disk on each side with these files, in this order.
Loaded load(const std::vector<DFile>& olds, const std::vector<DFile>& news) {
  CoreMeter core(CoreMeter::kUnlimited);
  Loaded l{load_bytes(catalogue_bytes({DDisk{"WORK", olds}}), core),
           load_bytes(catalogue_bytes({DDisk{"WORK", news}}), core)};
  EXPECT_EQ(l.a.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(l.b.outcome, LoadOutcome::kComplete);
  return l;
}

std::vector<uint32_t> all(size_t n) {
  std::vector<uint32_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = i;
  return v;
}

auto key(const LoadedTables& t, uint32_t f) {
  const FileRec& r = *t.files[f];
  return std::tuple(diff_path(t, r.subdir), r.name_sv(), r.ext_sv());
}

// Each old file in record order with the first new one of its key left.
FilePairs first_left(const LoadedTables& a, const LoadedTables& b) {
  FilePairs p;
  std::vector<bool> taken(b.files.size());
  for (uint32_t o = 0; o < a.files.size(); ++o) {
    bool found = false;
    for (uint32_t n = 0; n < b.files.size() && !found; ++n)
      if (!taken[n] && key(a, o) == key(b, n)) {
        taken[n] = found = true;
        p.matched.emplace_back(o, n);
      }
    if (!found) p.old_left.push_back(o);
  }
  for (uint32_t n = 0; n < b.files.size(); ++n)
    if (!taken[n]) p.new_left.push_back(n);
  return p;
}

FilePairs paired(const Loaded& l) {
  FilePairs p;
  const std::vector<uint32_t> olds = all(l.a.tables.files.size()),
                              news = all(l.b.tables.files.size());
  pair_files(l.a.tables, olds, l.b.tables, news, p);
  return p;
}

std::vector<Pair> sorted(std::vector<Pair> v) {
  std::sort(v.begin(), v.end());
  return v;
}

DFile f(std::string path, std::string name, std::string ext = "TXT") {
  DFile d;
  d.path = std::move(path);
  d.name = std::move(name);
  d.ext = std::move(ext);
  return d;
}

struct Case {
  const char* what;
  std::vector<DFile> olds, news;
  std::vector<Pair> matched;  // old and new record numbers, by old
  std::vector<uint32_t> old_left, new_left;
};

TEST(FilePairing, PairsAsTheFirstNewFileOfTheKeyLeft) {
  const DFile a = f("\\", "A"), b = f("\\", "B"), c = f("\\", "C"), x = f("\\", "X");
  const DFile ad = f("\\DOCS", "A"), bd = f("\\DOCS", "B");
  std::vector<DFile> many, many_shifted;
  for (int i = 0; i < 40; ++i) many.push_back(f("\\", "F" + std::to_string(i)));
  many_shifted = many;
  for (int i = 0; i < 20; ++i)
    many_shifted.insert(many_shifted.begin() + 5, f("\\", "N" + std::to_string(i)));
  const std::vector<Case> cases = {
      {"the same", {a, b, c}, {a, b, c}, {{0, 0}, {1, 1}, {2, 2}}, {}, {}},
      {"nothing on either side", {}, {a}, {}, {}, {0}},
      {"one added between", {a, c}, {a, b, c}, {{0, 0}, {1, 2}}, {}, {1}},
      {"one removed between", {a, b, c}, {a, c}, {{0, 0}, {2, 1}}, {1}, {}},
      {"one renamed in place", {a, b, c}, {a, x, c}, {{0, 0}, {2, 2}}, {1}, {1}},
      {"moved to another folder", {a, b, bd}, {a, ad, bd}, {{0, 0}, {2, 2}}, {1}, {1}},
      {"the same names in two folders", {a, ad}, {ad, a}, {{0, 1}, {1, 0}}, {}, {}},
      {"in the reverse order",
       {a, b, c, x},
       {x, c, b, a},
       {{0, 3}, {1, 2}, {2, 1}, {3, 0}},
       {},
       {}},
      {"a key twice, paired in order", {a, a, b}, {a, a, b}, {{0, 0}, {1, 1}, {2, 2}}, {}, {}},
      {"a key twice, one gone", {a, b, a}, {a, b}, {{0, 0}, {1, 1}}, {2}, {}},
      {"a key twice, the first out of place",
       {a, b, c, a},
       {b, c, a, a},
       {{0, 2}, {1, 0}, {2, 1}, {3, 3}},
       {},
       {}},
      {"a key twice, set aside then at the heads",
       {a, x, a},
       {a, a, x},
       {{0, 0}, {1, 2}, {2, 1}},
       {},
       {}},
      {"a key three times against twice", {a, a, a}, {b, a, a}, {{0, 1}, {1, 2}}, {2}, {0}},
      {"added beyond the look ahead", many, many_shifted, {}, {}, {}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const Loaded l = load(t.olds, t.news);
    const FilePairs got = paired(l);
    const FilePairs want = first_left(l.a.tables, l.b.tables);
    EXPECT_EQ(sorted(got.matched), want.matched);
    EXPECT_EQ(got.old_left, want.old_left);
    EXPECT_EQ(got.new_left, want.new_left);
    if (!t.matched.empty() || !t.old_left.empty() || !t.new_left.empty()) {
      EXPECT_EQ(want.matched, t.matched);  // the rule itself, as the case says it
      EXPECT_EQ(want.old_left, t.old_left);
      EXPECT_EQ(want.new_left, t.new_left);
    }
  }
}

// Orders mixed at random from a few names, most of them kept in place:
// many files sharing a key, out of place, added and removed.
TEST(FilePairing, MixedOrdersPairAsTheRuleSays) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  const char* folders[] = {"\\", "\\DOCS", "\\OLD"};
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const unsigned names = 3 + next() % 30;
    std::vector<DFile> olds, news;
    for (unsigned k = 0, n = 5 + next() % 60; k < n; ++k)
      olds.push_back(f(folders[next() % 3], "N" + std::to_string(next() % names)));
    for (const DFile& o : olds) {
      const unsigned r = next() % 10;
      if (r == 0) continue;  // removed
      if (r == 1) news.push_back(f(folders[next() % 3], "N" + std::to_string(next() % names)));
      news.push_back(o);
    }
    for (unsigned k = 0, swaps = next() % 4; k < swaps && news.size() > 1; ++k)
      std::swap(news[next() % news.size()], news[next() % news.size()]);
    const Loaded l = load(olds, news);
    const FilePairs got = paired(l);
    const FilePairs want = first_left(l.a.tables, l.b.tables);
    EXPECT_EQ(sorted(got.matched), want.matched);
    EXPECT_EQ(got.old_left, want.old_left);
    EXPECT_EQ(got.new_left, want.new_left);
  }
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// Catalogues large enough that the disks' files are compared on two
// cores: each disk's changes found once, in the order of the disks.
TEST(FilePairing, LargeCataloguesGiveEachDisksChangesInOrder) {
  DCatalogue before, after;
  for (int d = 0; d < 4; ++d) {
    DDisk disk{"DISK" + std::to_string(d), {}};
    for (int i = 0; i < 2500; ++i)
      disk.files.push_back(f(i % 2 == 0 ? "\\" : "\\SUB", "F" + std::to_string(i)));
    before.push_back(disk);
    disk.files[10].size += 1;                                    // changed
    disk.files[20].path = "\\OTHER";                             // moved
    disk.files.erase(disk.files.begin() + 30);                   // removed
    disk.files.push_back(f("\\", "ADDED"));                      // added
    disk.files.insert(disk.files.begin() + 40, f("\\", "F40"));  // F40 in the root twice
    after.push_back(disk);
  }
  CoreMeter core(CoreMeter::kUnlimited);
  const LoadResult a = load_bytes(catalogue_bytes(before), core);
  const LoadResult b = load_bytes(catalogue_bytes(after), core);
  ASSERT_EQ(a.outcome, LoadOutcome::kComplete);
  ASSERT_EQ(b.outcome, LoadOutcome::kComplete);
  const std::vector<Change> changes = diff_catalogues(a.tables, b.tables);
  EXPECT_EQ(
      diff_summary(changes),
      "disks: 0 added, 0 removed, 0 renamed, 4 changed; files: 8 added, 4 removed, 4 changed, "
      "0 commented, 4 moved");
  ASSERT_EQ(changes.size(), 24u);  // each disk changed its counts too
  for (size_t k = 0; k < changes.size(); ++k) {
    const Change& c = changes[k];
    const int32_t disk = c.new_disk >= 0 ? c.new_disk : c.old_disk;
    EXPECT_EQ(disk, static_cast<int32_t>(k / 6)) << k;
  }
}

}  // namespace
}  // namespace disklore::test
