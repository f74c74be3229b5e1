#include "export/copy_groups.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace disklore::test {
namespace {

FileRec file(std::string_view name, std::string_view ext, uint32_t size = 10,
             uint16_t date = 0x1421, uint16_t time = 0x6000) {
  FileRec f;
  f.set_name(name);
  f.set_ext(ext);
  f.size = size;
  f.date = date;
  f.time = time;
  return f;
}

// Each part of the key tells files apart; the names end at their
// terminators and go by their bytes as unsigned values.
TEST(CopyKeys, EachPartCountsAndNamesEndAtTheirTerminator) {
  const CopyKey base = copy_key(file("GAME", "EXE"));
  FileRec cut = file("GAME", "E");
  cut.name[5] = 'X';  // after the terminators
  cut.ext[2] = 'X';
  struct Case {
    const char* what;
    CopyKey other;
    bool same;
  };
  const Case cases[] = {
      {"the same file", copy_key(file("GAME", "EXE")), true},
      {"the name", copy_key(file("GAMF", "EXE")), false},
      {"a longer name", copy_key(file("GAMEGAME", "EXE")), false},
      {"the extension", copy_key(file("GAME", "COM")), false},
      {"the size", copy_key(file("GAME", "EXE", 11)), false},
      {"the date", copy_key(file("GAME", "EXE", 10, 0x1422)), false},
      {"the time", copy_key(file("GAME", "EXE", 10, 0x1421, 0x6001)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.other == base, c.same) << c.what;
  EXPECT_EQ(copy_key(cut), copy_key(file("GAME", "E"))) << "bytes after the terminators";
  EXPECT_LT(copy_key(file("GAMEZ", "")), copy_key(file("GAME\x82", ""))) << "unsigned bytes";
  EXPECT_LT(copy_key(file("GAME", "")), copy_key(file("GAMEA", ""))) << "the shorter first";
  EXPECT_LT(copy_key(file("ABCDEFGZ", "")), copy_key(file("ABCDEFH", ""))) << "byte by byte";
  EXPECT_LT(copy_key(file("ABCDEFGH", "")), copy_key(file("ABCDEFGI", ""))) << "the eighth";
  for (const char* name : {"", "A", "GAME", "GAME\x82", "ABCDEFGH"}) {
    EXPECT_EQ(key_name(copy_key(file(name, "E\x82"))), name);
    EXPECT_EQ(key_ext(copy_key(file(name, "E\x82"))), "E\x82");
  }
  EXPECT_EQ(key_name(copy_key(cut)), "GAME");
  EXPECT_EQ(key_ext(copy_key(cut)), "E");
}

// More copies of one key than a sort keeps in their order by itself: each
// group keeps the order they were handed in, the larger waste first.
TEST(CopyGroups, ManyCopiesKeepTheirOrderWithinEachGroup) {
  std::vector<KeyedCopy> copies;
  const CopyKey small = copy_key(file("SMALL", "", 10)), large = copy_key(file("LARGE", "", 1000));
  for (uint32_t i = 0; i < 300; ++i) {
    KeyedCopy c;
    c.key = i % 3 == 0 ? large : small;
    c.order = i;
    c.disk = static_cast<uint16_t>(i % 7);
    copies.push_back(c);
  }
  const std::vector<CopyGroup> groups = group_copies(copies);
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(copies[groups[0].begin].key, large);
  EXPECT_EQ(groups[0].end - groups[0].begin, 100U);
  EXPECT_EQ(groups[0].wasted, 99 * 1000);
  EXPECT_EQ(groups[1].end - groups[1].begin, 200U);
  EXPECT_EQ(groups[1].wasted, 199 * 10);
  for (const CopyGroup& g : groups)
    for (size_t i = g.begin + 1; i < g.end; ++i)
      EXPECT_LT(copies[i - 1].order, copies[i].order) << i;
}

// A group needs copies on two disks; a disk of one catalogue and the disk
// of the same number in another are two.
TEST(CopyGroups, OnlyCopiesOnMoreThanOneDiskMakeAGroup) {
  const CopyKey k = copy_key(file("GAME", "EXE"));
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint16_t>> places;  // catalogue, disk
    size_t groups;
  };
  const Case cases[] = {
      {"one copy", {{0, 0}}, 0},
      {"on one disk", {{0, 1}, {0, 1}, {0, 1}}, 0},
      {"on two disks", {{0, 1}, {0, 1}, {0, 2}}, 1},
      {"the last on another", {{0, 1}, {0, 1}, {0, 1}, {0, 0}}, 1},
      {"the same disk in two catalogues", {{0, 1}, {1, 1}}, 1},
  };
  for (const Case& c : cases) {
    std::vector<KeyedCopy> copies;
    for (const auto& [catalogue, disk] : c.places) {
      KeyedCopy copy;
      copy.key = k;
      copy.catalogue = catalogue;
      copy.disk = disk;
      copy.order = static_cast<uint32_t>(copies.size());
      copies.push_back(copy);
    }
    EXPECT_EQ(group_copies(copies).size(), c.groups) << c.what;
  }
}

// Where the copies have checksums: by key, each SHA-1 on two disks is a
// group of the same bytes and the others of the name go apart; by content,
// one SHA-1 whatever the name. A copy is "DISK:SHA1" (SHA-1 number 0: none;
// a name of its own after a slash, else GAME.EXE).
TEST(CopyGroups, CopiesWithChecksumsAreGroupedByTheirBytes) {
  struct Case {
    const char* what;
    CopyGrouping how;
    std::vector<const char*> copies;
    std::vector<std::string> groups;  // "d:s d:s ... same|other|apart"
  };
  using enum CopyGrouping;
  const Case cases[] = {
      {"no checksums: one group by name", kByKey, {"1:0", "2:0"}, {"1:0 2:0 other"}},
      {"one SHA-1 on all", kByKey, {"1:5", "2:5"}, {"1:5 2:5 same"}},
      {"one SHA-1 and one without: one group, not proven",
       kByKey,
       {"1:5", "2:0"},
       {"1:5 2:0 other"}},
      {"two SHA-1s: apart", kByKey, {"1:5", "2:6"}, {"1:5 2:6 apart"}},
      {"a pair of one SHA-1 and one of another",
       kByKey,
       {"1:5", "2:6", "3:5"},
       {"1:5 3:5 same", "2:6 apart"}},
      {"the rest apart in their order, without checksums too",
       kByKey,
       {"4:0", "1:5", "2:6", "3:5", "5:7"},
       {"1:5 3:5 same", "4:0 2:6 5:7 apart"}},
      {"one SHA-1 on one disk twice, another elsewhere: apart",
       kByKey,
       {"1:5", "1:5", "2:6"},
       {"1:5 1:5 2:6 apart"}},
      {"other bytes on one disk only: no group", kByKey, {"1:5", "1:6"}, {}},
      {"by content, whatever the names", kByContent, {"1:5/A", "2:5/B", "3:6/C"}, {"1:5 2:5 same"}},
      {"by content, none without a SHA-1", kByContent, {"1:0", "2:0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KeyedCopy> copies;
    for (const char* spec : c.copies) {
      const std::string s = spec;
      const size_t slash = s.find('/');
      KeyedCopy k;
      k.key = copy_key(file(slash == std::string::npos ? "GAME" : s.substr(slash + 1), "EXE"));
      k.disk = static_cast<uint16_t>(std::stoi(s));
      k.key.sha1 = static_cast<uint32_t>(std::stoi(s.substr(s.find(':') + 1)));
      k.order = static_cast<uint32_t>(copies.size());
      copies.push_back(k);
    }
    std::vector<std::string> got;
    for (const CopyGroup& g : group_copies(copies, c.how)) {
      std::string text;
      for (size_t i = g.begin; i < g.end; ++i)
        text += std::to_string(copies[i].disk) + ":" + std::to_string(copies[i].key.sha1) + " ";
      text += g.apart ? "apart" : g.same_bytes ? "same" : "other";
      got.push_back(text);
    }
    EXPECT_EQ(got, c.groups);
  }
}

// A shelf's packed copies, their names ranked in the table of the shelf's
// names, make the groups KeyedCopy makes, of the same copies in the same
// order: by key with checksums and without, and by content. Names with
// high bytes and ones that begin alike, over catalogues whose copies come
// with gaps in their numbers.
TEST(CopyGroups, ShelfCopiesGroupAsKeyedCopies) {
  static const char* const kNames[] = {"GAME", "GAMEA", "GAME\x82", "A", "ABCDEFGH", "ABCDEFGG"};
  static const char* const kExts[] = {"EXE", "", "E\x82"};
  std::vector<KeyedCopy> keyed;
  std::vector<std::pair<uint32_t, uint16_t>> places;  // catalogue, number there
  for (uint32_t cat = 0; cat < 5; ++cat)
    for (uint16_t i = 0; i < 120; i = static_cast<uint16_t>(i + 1 + i % 3)) {
      const uint32_t k = cat * 7 + i;
      KeyedCopy c;
      c.key = copy_key(file(kNames[k % 6], kExts[k / 6 % 3], k % 4 == 0 ? 10 : 4000000000u,
                            static_cast<uint16_t>(0x1421 + k % 2)));
      c.key.sha1 = k % 5 == 0 ? 0 : 1 + k % 3;
      c.catalogue = cat;
      c.order = static_cast<uint32_t>(keyed.size());
      c.disk = static_cast<uint16_t>(k % 3);
      c.subdir = static_cast<uint16_t>(k % 2);
      keyed.push_back(c);
      places.emplace_back(cat, i);
    }
  auto text = [](const std::vector<CopyGroup>& groups, auto copy_of) {
    std::string t;
    for (const CopyGroup& g : groups) {
      t += std::to_string(g.wasted) + (g.apart ? " apart" : g.same_bytes ? " same" : " other");
      for (size_t i = g.begin; i < g.end; ++i) t += " " + copy_of(i);
      t += "\n";
    }
    return t;
  };
  for (const bool sums : {true, false})
    for (const CopyGrouping how : {CopyGrouping::kByKey, CopyGrouping::kByContent}) {
      if (!sums && how == CopyGrouping::kByContent) continue;
      SCOPED_TRACE(std::string(sums ? "with" : "without") + " checksums, by " +
                   (how == CopyGrouping::kByKey ? "key" : "content"));
      std::vector<KeyedCopy> expected = keyed;
      if (!sums)
        for (KeyedCopy& c : expected) c.key.sha1 = 0;
      auto keyed_text = [&](size_t i) {
        const KeyedCopy& c = expected[i];
        const auto& [cat, at] = places[c.order];
        return std::to_string(cat) + ":" + std::to_string(at) + ":" + std::to_string(c.disk) + ":" +
               key_name(c.key) + "." + key_ext(c.key);
      };
      const std::string want = text(group_copies(expected, how), keyed_text);
      ASSERT_NE(want, "");

      CopyNames names;
      std::deque<SummedShelfCopy> shelf;
      for (size_t n = 0; n < keyed.size(); ++n) {
        SummedShelfCopy s;
        s.name = names.number(keyed[n].key);
        s.size = keyed[n].key.size;
        s.stamp = keyed[n].key.stamp;
        s.sha1 = sums ? keyed[n].key.sha1 : 0;
        s.catalogue = places[n].first;
        s.index = places[n].second;
        s.disk = keyed[n].disk;
        s.subdir = keyed[n].subdir;
        shelf.push_back(s);
      }
      const std::vector<uint32_t> ranks = names.rank();
      for (SummedShelfCopy& s : shelf) s.name = ranks[s.name];
      auto shelf_text = [&](const auto& held) {
        return [&](size_t i) {
          const auto& c = held[i];
          return std::to_string(c.catalogue) + ":" + std::to_string(c.index) + ":" +
                 std::to_string(c.disk) + ":" + key_name(names.key(c.name)) + "." +
                 key_ext(names.key(c.name));
        };
      };
      if (sums) {
        EXPECT_EQ(text(group_copies(shelf, how), shelf_text(shelf)), want);
      } else {
        std::deque<ShelfCopy> plain(shelf.begin(), shelf.end());
        EXPECT_EQ(text(group_copies(plain, how), shelf_text(plain)), want);
      }
    }
}

// The numbers of SHA-1s: one for each, the same again for the same.
TEST(CopyGroups, EachSha1HasOneNumber) {
  Sha1Numbers numbers;
  std::vector<uint32_t> got;
  for (uint32_t i = 0; i < 1000; ++i) {
    std::array<uint8_t, 20> s{};
    s[19] = static_cast<uint8_t>(i % 300);
    s[0] = static_cast<uint8_t>(i % 300 / 256);
    got.push_back(numbers.number(s));
  }
  EXPECT_EQ(numbers.size(), 300U);
  for (uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(got[i], got[i % 300]) << i;
  EXPECT_EQ(got[0], 1U);
  EXPECT_EQ(got[299], 300U);
}

}  // namespace
}  // namespace disklore::test
