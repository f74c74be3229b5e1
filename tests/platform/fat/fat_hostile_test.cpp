// Damaged and hostile images, each made from a good fixture by patching
// bytes: every one gives a bounded, sensible result (what can be read, no
// label, an empty directory) and never a crash, a hang or a read outside
// the image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <tuple>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"

namespace disklore {
namespace {

using fattest::ImageCopy;
using fattest::put_le16;
using fattest::put_le32;
using fattest::slot_offset;

std::vector<DirEntry> list_all(DiskSource& src, std::string_view dir) {
  std::vector<DirEntry> out;
  auto s = src.list(dir);
  DirEntry e;
  while (s->next(e)) out.push_back(e);
  return out;
}

// What a search of `dir` could read, once it has been read to its end.
Reach reach_when_read(DiskSource& src, std::string_view dir) {
  auto s = src.list(dir);
  DirEntry e;
  while (s->next(e)) {
  }
  return s->reach();
}

std::vector<std::string> names(const std::vector<DirEntry>& v) {
  std::vector<std::string> n;
  for (const DirEntry& e : v) n.push_back(e.name);
  return n;
}

uint64_t stream_length(DiskSource& src, std::string_view path) {
  auto s = src.open_read(path);
  if (!s) return 0;
  char buf[4096];
  uint64_t total = 0;
  size_t n;
  while ((n = s->read(buf, sizeof buf)) > 0) total += n;
  return total;
}

// Directory clusters in the fixtures (as mshowfat gives them): fd360
// GAMES 19, OLD 20, DEEP 21; fat16 MANY 2 then 125, SRC 3, MAIN.C 126-145.

TEST(FatHostile, DirectoryChainLoopingBackListsEachSlotOnce) {
  ImageCopy img("fat16.img");
  const std::vector<std::string> good = names(list_all(*make_fat_source(img.path()), "\\MANY\\"));
  fattest::set_fat16_entry(img.path(), fattest::layout_of(img.path()), 125, 2);
  EXPECT_EQ(names(list_all(*make_fat_source(img.path()), "\\MANY\\")), good);
}

TEST(FatHostile, DirectoryClusterPointingAtItselfEndsAfterIt) {
  ImageCopy img("fat16.img");
  const std::vector<std::string> good = names(list_all(*make_fat_source(img.path()), "\\MANY\\"));
  fattest::set_fat16_entry(img.path(), fattest::layout_of(img.path()), 2, 2);
  const std::vector<std::string> got = names(list_all(*make_fat_source(img.path()), "\\MANY\\"));
  ASSERT_FALSE(got.empty());
  ASSERT_LT(got.size(), good.size());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), good.begin()));
}

// A directory of several clusters on each kind of FAT, its first cluster
// full: \FAN\BIG of walk_fan.img (FAT12), \MANY of fat16.img, \ONE of
// fat32.img.
struct ChainDisk {
  const char* name;
  const char* image;
  const char* dir;
  const char* name11;  // the directory's entry
  int bits;            // of a FAT entry
};

const ChainDisk kChainDisks[] = {
    {"fat12", "walk_fan.img", "\\FAN\\BIG\\", "BIG        ", 12},
    {"fat16", "fat16.img", "\\MANY\\", "MANY       ", 16},
    {"fat32", "fat32.img", "\\ONE\\", "ONE        ", 32},
};

// How the first cluster's FAT entry is made to end the chain before the
// directory's end mark.
enum class Break { kFree, kBad, kReserved, kItself, kPastTheEnd, kNone };

struct BreakCase {
  const char* name;
  Break how;
};

const BreakCase kBreaks[] = {
    {"free", Break::kFree},
    {"bad", Break::kBad},
    {"reserved", Break::kReserved},
    {"to_itself", Break::kItself},
    {"past_the_end", Break::kPastTheEnd},
    {"untouched", Break::kNone},
};

void set_fat_entry(const std::string& image, int bits, uint32_t cluster, uint32_t value) {
  const uint64_t fat = fattest::layout_of(image).fat_offset;
  const std::vector<uint8_t> b = fattest::read_all(image);
  if (bits == 12) {
    const uint64_t at = fat + cluster * 3 / 2;
    uint32_t w = static_cast<uint32_t>(b[at] | (b[at + 1] << 8));
    w = (cluster & 1) ? ((w & 0x000F) | (value << 4)) : ((w & 0xF000) | value);
    put_le16(image, at, static_cast<uint16_t>(w));
  } else if (bits == 16) {
    put_le16(image, fat + cluster * 2, static_cast<uint16_t>(value));
  } else {
    const uint64_t at = fat + cluster * 4;
    const uint32_t top = static_cast<uint32_t>(b[at + 3] & 0xF0) << 24;
    put_le32(image, at, top | value);
  }
}

uint32_t broken_value(Break how, int bits, uint32_t cluster) {
  const uint32_t all = bits == 12 ? 0xFFF : bits == 16 ? 0xFFFF : 0x0FFFFFFF;
  switch (how) {
    case Break::kFree:
      return 0;
    case Break::kBad:
      return all - 8;  // FF7h
    case Break::kReserved:
      return all - 15;  // FF0h, below the end marks
    case Break::kItself:
      return cluster;
    case Break::kPastTheEnd:
      return bits == 12 ? 0xFE0 : bits == 16 ? 0xFFE0 : 0x0FFFFFE0;
    case Break::kNone:
      break;
  }
  return 0;
}

void PrintTo(const ChainDisk& d, std::ostream* os) {
  *os << d.name;
}

void PrintTo(const BreakCase& b, std::ostream* os) {
  *os << b.name;
}

class FatBrokenChain : public testing::TestWithParam<std::tuple<ChainDisk, BreakCase>> {};

TEST_P(FatBrokenChain, ADirectoryChainBrokenBeforeItsEndMarkIsCut) {
  const auto& [disk, brk] = GetParam();
  ImageCopy img(disk.image);
  const std::vector<std::string> good = names(list_all(*make_fat_source(img.path()), disk.dir));
  ASSERT_GT(good.size(), 16u) << "more than its first cluster holds";
  const uint32_t first = fattest::first_cluster_of(img.path(), disk.name11);
  if (brk.how != Break::kNone)
    set_fat_entry(img.path(), disk.bits, first, broken_value(brk.how, disk.bits, first));
  auto search = make_fat_source(img.path())->list(disk.dir);
  std::vector<std::string> got;
  DirEntry e;
  while (search->next(e)) got.push_back(e.name);
  if (brk.how == Break::kNone) {
    EXPECT_EQ(search->reach(), Reach::kWhole);
    EXPECT_EQ(got, good);
    return;
  }
  EXPECT_EQ(search->reach(), Reach::kCut);
  ASSERT_LT(got.size(), good.size());
  EXPECT_FALSE(got.empty());
  EXPECT_TRUE(std::equal(got.begin(), got.end(), good.begin()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FatBrokenChain,
                         testing::Combine(testing::ValuesIn(kChainDisks),
                                          testing::ValuesIn(kBreaks)),
                         [](const auto& i) {
                           return std::string(std::get<0>(i.param).name) + "_" +
                                  std::get<1>(i.param).name;
                         });

TEST(FatHostile, FileChainLoopingBackGivesItsClustersOnce) {
  ImageCopy img("fat16.img");
  fattest::set_fat16_entry(img.path(), fattest::layout_of(img.path()), 140, 130);
  auto src = make_fat_source(img.path());
  EXPECT_EQ(stream_length(*src, "\\SRC\\MAIN.C"), 15u * 2048);  // clusters 126..140
}

struct DirCase {
  const char* name;
  const char* image;
  std::function<void(const std::string&)> patch;
  const char* dir;  // listed: nothing in it
  Reach why;        // what its search says of it
};

void PrintTo(const DirCase& c, std::ostream* os) {
  *os << c.name;
}

class FatHostileDirectory : public testing::TestWithParam<DirCase> {};

TEST_P(FatHostileDirectory, GivesAnEmptyDirectoryAndTheWalkEnds) {
  const DirCase& c = GetParam();
  ImageCopy img(c.image);
  const size_t good = fattest::walk(*make_fat_source(img.path())).size();
  c.patch(img.path());
  auto src = make_fat_source(img.path());
  EXPECT_TRUE(list_all(*src, c.dir).empty());
  EXPECT_EQ(src->list(c.dir)->reach(), c.why) << "an empty directory is told from no directory";
  // A walk through the damage stays as small as the good disk's.
  EXPECT_LE(fattest::walk(*src, 10 * good).size(), good);
}

void set_cluster(const std::string& image, std::string_view name11, uint16_t cluster) {
  put_le16(image, slot_offset(image, name11, 0x08) + 0x1A, cluster);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FatHostileDirectory,
    testing::Values(DirCase{"contains_itself", "fd360.img",
                            [](const std::string& p) { set_cluster(p, "DEEP       ", 20); },
                            "\\GAMES\\OLD\\DEEP\\", Reach::kLoop},
                    DirCase{"contains_its_parent", "fd360.img",
                            [](const std::string& p) { set_cluster(p, "DEEP       ", 19); },
                            "\\GAMES\\OLD\\DEEP\\", Reach::kLoop},
                    DirCase{"start_cluster_past_end", "fat16.img",
                            [](const std::string& p) { set_cluster(p, "SRC        ", 0xFFF0); },
                            "\\SRC\\", Reach::kNoDirectory},
                    DirCase{"start_cluster_zero", "fat16.img",
                            [](const std::string& p) { set_cluster(p, "SRC        ", 0); },
                            "\\SRC\\", Reach::kNoDirectory},
                    DirCase{"start_cluster_one", "fat16.img",
                            [](const std::string& p) { set_cluster(p, "SRC        ", 1); },
                            "\\SRC\\", Reach::kNoDirectory},
                    DirCase{"fat32_directory_is_the_root", "fat32.img",
                            [](const std::string& p) { set_cluster(p, "ONE        ", 2); },
                            "\\ONE\\", Reach::kLoop},
                    // RC's BAD1 sent back to RA: a ring of three.
                    DirCase{"ring_of_three", "walk_ring.img",
                            [](const std::string& p) {
                              set_cluster(p, "BAD1       ",
                                          fattest::first_cluster_of(p, "RA         "));
                            },
                            "\\RA\\RB\\RC\\BAD1\\", Reach::kLoop}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(FatHostile, StartClusterPastTheEndIsAnEmptyFile) {
  ImageCopy img("fat16.img");
  set_cluster(img.path(), "MAIN    C  ", 0xFFF0);
  auto src = make_fat_source(img.path());
  auto stream = src->open_read("\\SRC\\MAIN.C");
  ASSERT_TRUE(stream);
  char b[16];
  EXPECT_EQ(stream->read(b, sizeof b), 0u);
}

TEST(FatHostile, SizeOf4GiBIsListedAsStoredAndReadOnlyAsFarAsTheChain) {
  ImageCopy img("fat16.img");
  put_le32(img.path(), slot_offset(img.path(), "MAIN    C  ") + 0x1C, 0xFFFFFFFF);
  auto src = make_fat_source(img.path());
  std::vector<DirEntry> v = list_all(*src, "\\SRC\\");
  auto it = std::find_if(v.begin(), v.end(), [](const DirEntry& e) { return e.name == "MAIN.C"; });
  ASSERT_NE(it, v.end());
  EXPECT_EQ(it->size, 0xFFFFFFFFu);
  EXPECT_EQ(stream_length(*src, "\\SRC\\MAIN.C"), 20u * 2048);
}

TEST(FatHostile, DotNamesInTheRootAreNotShown) {
  ImageCopy img("fd360.img");
  fattest::write_at(img.path(), slot_offset(img.path(), "A       TXT"), ".          \x10", 12);
  const std::vector<std::string> root = names(list_all(*make_fat_source(img.path()), "\\"));
  EXPECT_EQ(std::count(root.begin(), root.end(), "."), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), "A.TXT"), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), "C.TXT"), 1);
}

TEST(FatHostile, NamesThatCannotStandInAPathAreLeftOut) {
  ImageCopy img("fd360.img");
  fattest::write_at(img.path(), slot_offset(img.path(), "A       TXT"), "A\\B     TXT", 11);
  fattest::write_at(img.path(), slot_offset(img.path(), "C       TXT"), "C\x01      TXT", 11);
  const std::vector<std::string> root = names(list_all(*make_fat_source(img.path()), "\\"));
  EXPECT_EQ(std::count(root.begin(), root.end(), "A\\B.TXT"), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), "C\x01.TXT"), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), "NEW.TXT"), 1);
}

TEST(FatHostile, ALabelWithControlBytesReadsAsNoLabel) {
  ImageCopy img("fd360.img");
  const uint64_t at = slot_offset(img.path(), "DISK360    ", 0);
  fattest::write_at(img.path(), at, "DISK\x1b[2J36", 11);
  EXPECT_EQ(make_fat_source(img.path())->label(), std::nullopt);
  fattest::write_at(img.path(), at,
                    "DISK\x8e"
                    "360   ",
                    11);  // a CP437 letter is kept
  EXPECT_EQ(make_fat_source(img.path())->label(),
            "DISK\x8e"
            "360   ");
}

// A directory of more slots than a FAT directory may hold: MANY's chain is
// sent on from its first cluster through 1100 clusters of 64 entries each.
TEST(FatHostile, DirectoryOfMoreThan65536SlotsIsCut) {
  ImageCopy img("fat16.img");
  const fattest::Layout l = fattest::layout_of(img.path());
  ASSERT_TRUE(l.fat16);
  const uint32_t first = 8000, count = 1100, per_cluster = 2048 / 32;
  fattest::set_fat16_entry(img.path(), l, 2, static_cast<uint16_t>(first));
  std::vector<uint8_t> fat(count * 2), slots(size_t{count} * 2048);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t next = i + 1 < count ? first + i + 1 : 0xFFFF;
    fat[i * 2] = static_cast<uint8_t>(next);
    fat[i * 2 + 1] = static_cast<uint8_t>(next >> 8);
  }
  for (uint32_t i = 0; i < count * per_cluster; ++i) {
    char name[12];
    std::snprintf(name, sizeof name, "X%07uTXT", i);
    uint8_t* s = slots.data() + size_t{i} * 32;
    std::memcpy(s, name, 11);
    s[11] = 0x20;
  }
  fattest::write_at(img.path(), l.fat_offset + first * 2, fat.data(), fat.size());
  fattest::write_at(img.path(), l.cluster_offset(first), slots.data(), slots.size());

  auto src = make_fat_source(img.path());
  const std::vector<DirEntry> v = list_all(*src, "\\MANY\\");
  // 64 slots of the first cluster (one of them deleted), then the rest of
  // the 65536.
  ASSERT_EQ(v.size(), 65535u);
  EXPECT_EQ(v.back().name, "X0065471.TXT");
  EXPECT_EQ(reach_when_read(*src, "\\MANY\\"), Reach::kCut) << "the rest is not read";
  EXPECT_EQ(reach_when_read(*src, "\\SRC\\"), Reach::kWhole);
}

// A DOS path of 128 levels: the deepest directory a search goes into is
// the 127th below the root; the one below it is told as too deep.
TEST(FatHostile, DirectoriesBelow127LevelsAreTooDeep) {
  ImageCopy img("walk_deep130.img");
  auto src = make_fat_source(img.path());
  std::string dir = "\\";
  for (int i = 1; i <= 127; ++i) dir += "D" + std::to_string(i) + "\\";
  const std::vector<std::string> deepest = names(list_all(*src, dir));
  EXPECT_EQ(deepest, (std::vector<std::string>{".", "..", "F127.TXT", "D128"}));
  EXPECT_EQ(src->list(dir)->reach(), Reach::kWhole);
  dir += "D128\\";
  EXPECT_TRUE(list_all(*src, dir).empty());
  EXPECT_EQ(src->list(dir)->reach(), Reach::kTooDeep);
  EXPECT_EQ(src->list(dir + "D129\\")->reach(), Reach::kTooDeep);
}

TEST(FatHostile, AMissingOrPlainNameIsNoDirectory) {
  ImageCopy img("fd360.img");
  auto src = make_fat_source(img.path());
  EXPECT_EQ(src->list("\\GAMES\\")->reach(), Reach::kWhole);
  EXPECT_EQ(src->list("\\NOTHERE\\")->reach(), Reach::kNoDirectory);
  EXPECT_EQ(src->list("\\README\\")->reach(), Reach::kNoDirectory);
  EXPECT_EQ(src->list("\\GAMES\\NOTHERE\\")->reach(), Reach::kNoDirectory);
}

struct BootCase {
  const char* name;
  uint32_t offset;
  int width;  // 1, 2 or 4 bytes
  uint32_t value;
};

void PrintTo(const BootCase& c, std::ostream* os) {
  *os << c.name;
}

class FatImpossibleBootSector : public testing::TestWithParam<BootCase> {};

// A 1.44 MB diskette: its media byte (F0h) names no DOS 1.x layout, so
// nothing but its boot sector could tell where its FAT lies (a 360 KB one
// is read by its media byte instead, as DOS did: fat_dos1_test).
TEST_P(FatImpossibleBootSector, IsAnEmptyDriveWithoutLabel) {
  const BootCase& c = GetParam();
  ImageCopy img("fd144.img");
  const uint8_t b[4] = {static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.value >> 8),
                        static_cast<uint8_t>(c.value >> 16), static_cast<uint8_t>(c.value >> 24)};
  fattest::write_at(img.path(), c.offset, b, static_cast<size_t>(c.width));
  auto src = make_fat_source(img.path());
  EXPECT_EQ(src->label(), std::nullopt);
  EXPECT_TRUE(list_all(*src, "\\").empty());
  EXPECT_EQ(src->free_space(), std::nullopt);
  EXPECT_FALSE(src->open_read("\\README"));
}

INSTANTIATE_TEST_SUITE_P(Fields, FatImpossibleBootSector,
                         testing::Values(BootCase{"bytes_per_sector_0", 0x0B, 2, 0},
                                         BootCase{"bytes_per_sector_700", 0x0B, 2, 700},
                                         BootCase{"bytes_per_sector_8192", 0x0B, 2, 8192},
                                         BootCase{"sectors_per_cluster_0", 0x0D, 1, 0},
                                         BootCase{"sectors_per_cluster_3", 0x0D, 1, 3},
                                         BootCase{"reserved_0", 0x0E, 2, 0},
                                         BootCase{"fats_0", 0x10, 1, 0},
                                         BootCase{"root_entries_0", 0x11, 2, 0},
                                         BootCase{"total_sectors_0", 0x13, 2, 0},
                                         BootCase{"fat_beyond_image", 0x16, 2, 0xFFFF},
                                         BootCase{"data_beyond_total", 0x13, 2, 10},
                                         BootCase{"fat_size_0_without_fat32_fields", 0x16, 2, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// Every prefix of a diskette image, cut at each 512 bytes: whatever is
// listed is listed as on the whole image, and nothing else.
TEST(FatHostile, TruncatedImagesGiveWhatTheyStillHold) {
  ImageCopy img("fd360.img");
  const std::vector<uint8_t> whole = fattest::read_all(img.path());
  auto key = [](const fattest::Walked& w) {
    return w.path + "|" + std::to_string(w.entry.attr) + "|" + std::to_string(w.entry.size) + "|" +
           std::to_string(w.entry.date) + "|" + std::to_string(w.entry.time);
  };
  std::set<std::string> good;
  for (const fattest::Walked& w : fattest::walk(*make_fat_source(img.path()))) good.insert(key(w));
  size_t listed_at_half = 0;
  for (size_t cut = 0; cut <= whole.size(); cut += 512) {
    ASSERT_EQ(truncate(img.path().c_str(), static_cast<off_t>(cut)), 0);
    auto src = make_fat_source(img.path());
    for (const fattest::Walked& w : fattest::walk(*src))
      EXPECT_TRUE(good.count(key(w))) << cut << " " << w.path;
    const std::optional<FreeSpace> fs = src->free_space();
    if (fs) {
      EXPECT_LE(uint64_t{fs->total_clusters} * 1024, cut);
    }
    if (cut == whole.size() / 2) listed_at_half = fattest::walk(*src).size();
    fattest::write_at(img.path(), cut, whole.data() + cut, whole.size() - cut);
  }
  EXPECT_GT(listed_at_half, 15u);  // the whole root, read from the part that is there
}

struct MbrCase {
  const char* name;
  uint32_t offset;
  int width;
  uint32_t value;
  bool found;
};

void PrintTo(const MbrCase& c, std::ostream* os) {
  *os << c.name;
}

class FatPartitionTable : public testing::TestWithParam<MbrCase> {};

TEST_P(FatPartitionTable, FindsTheFatPartitionOrNothing) {
  const MbrCase& c = GetParam();
  ImageCopy img("hd.img");
  if (c.width) {
    const uint8_t b[4] = {static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.value >> 8),
                          static_cast<uint8_t>(c.value >> 16), static_cast<uint8_t>(c.value >> 24)};
    fattest::write_at(img.path(), c.offset, b, static_cast<size_t>(c.width));
  }
  auto src = make_fat_source(img.path());
  if (c.found) {
    EXPECT_EQ(src->label(), "HDPART     ");
    EXPECT_EQ(list_all(*src, "\\DOS\\").size(), 3u);
  } else {
    EXPECT_EQ(src->label(), std::nullopt);
    EXPECT_TRUE(list_all(*src, "\\").empty());
  }
}

// Entry 0 at 1BEh is a Linux partition, entry 1 at 1CEh the FAT16 one.
INSTANTIATE_TEST_SUITE_P(
    Tables, FatPartitionTable,
    testing::Values(MbrCase{"as_made", 0, 0, 0, true},
                    MbrCase{"fat_entry_of_unknown_type", 0x1CE + 4, 1, 0xDA, true},
                    MbrCase{"types_swapped_first_empty", 0x1BE + 4, 1, 0x06, true},
                    MbrCase{"fat_entry_unused", 0x1CE + 4, 1, 0x00, false},
                    MbrCase{"no_table_signature", 0x1FE, 2, 0, false},
                    MbrCase{"start_past_the_end", 0x1CE + 8, 4, 0x7FFFFFFF, false},
                    MbrCase{"extended_partition", 0x1CE + 4, 1, 0x05, false}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace disklore

namespace disklore {
namespace {

using fattest::bytes_read_so_far;

// A diamond of cross-linked directories on a 1.44 MB diskette: the root
// holds X01..X60, entering level j; every level is one cluster of its own
// followed by the same long tail of deleted slots, which ends with X01..X60
// again. From level j every X above j goes one level deeper, so a walk
// meets the levels by ever more paths, each one longer than the last.
void make_diamond(const std::string& image) {
  const fattest::Layout l = fattest::layout_of(image);
  ASSERT_FALSE(l.fat16);
  ASSERT_EQ(l.sectors_per_cluster * l.bytes_per_sector, 512u);
  std::vector<uint8_t> b = fattest::read_all(image);
  constexpr uint32_t kLevels = 60, kFirst = 1000, kTail = 1200, kTailFirst = kFirst + kLevels;
  auto set_fat = [&](uint32_t c, uint32_t v) {
    uint8_t* p = b.data() + l.fat_offset + c * 3 / 2;
    uint32_t w = static_cast<uint32_t>(p[0] | (p[1] << 8));
    w = (c & 1) ? ((w & 0x000F) | (v << 4)) : ((w & 0xF000) | v);
    p[0] = static_cast<uint8_t>(w);
    p[1] = static_cast<uint8_t>(w >> 8);
  };
  auto put_entry = [&](uint8_t* slot, const std::string& name, uint32_t cluster) {
    std::memset(slot, 0, 32);
    std::memset(slot, ' ', 11);
    std::memcpy(slot, name.data(), name.size());
    slot[11] = 0x10;
    slot[26] = static_cast<uint8_t>(cluster);
    slot[27] = static_cast<uint8_t>(cluster >> 8);
  };
  auto name_of = [](uint32_t j) {
    char n[8];
    std::snprintf(n, sizeof n, "X%02u", j + 1);
    return std::string(n);
  };
  auto deleted = [&](uint32_t c) {
    uint8_t* p = b.data() + l.cluster_offset(c);
    std::memset(p, 0, 512);
    for (int s = 0; s < 16; ++s) p[s * 32] = 0xE5;
    return p;
  };
  for (uint32_t j = 0; j < kLevels; ++j) {
    set_fat(kFirst + j, kTailFirst);
    uint8_t* p = deleted(kFirst + j);
    put_entry(p, ".", kFirst + j);
    put_entry(p + 32, "..", 0);
  }
  for (uint32_t t = 0; t < kTail; ++t) {
    set_fat(kTailFirst + t, t + 1 < kTail ? kTailFirst + t + 1 : 0xFFF);
    deleted(kTailFirst + t);
  }
  const uint32_t tail_slots = kTail * 16;
  for (uint32_t j = 0; j < kLevels; ++j) {
    const uint32_t s = tail_slots - kLevels + j;
    put_entry(b.data() + l.cluster_offset(kTailFirst + s / 16) + (s % 16) * 32, name_of(j),
              kFirst + j);
  }
  const uint64_t root = l.fat_offset + 2 * 9 * 512;  // after the two FATs of 9 sectors
  std::memset(b.data() + root, 0, 224 * 32);
  for (uint32_t j = 0; j < kLevels; ++j)
    put_entry(b.data() + root + j * 32, name_of(j), kFirst + j);
  fattest::write_at(image, 0, b.data(), b.size());
}

// A walk as the scan makes it, depth first, up to `most` directories.
void walk_counting(DiskSource& src, const std::string& dir, int& most, uint64_t& worst,
                   size_t& deepest, size_t depth) {
  const uint64_t before = bytes_read_so_far();
  std::vector<std::string> subdirs;
  {
    auto search = src.list(dir);
    DirEntry e;
    while (search->next(e))
      if ((e.attr & attr::kDirectory) && e.name[0] != '.') subdirs.push_back(e.name);
  }
  worst = std::max(worst, bytes_read_so_far() - before);
  if (!subdirs.empty()) deepest = std::max(deepest, depth);
  for (const std::string& s : subdirs) {
    if (--most < 0 || worst > (8u << 20)) return;
    walk_counting(src, dir + s + "\\", most, worst, deepest, depth + 1);
  }
}

TEST(FatHostile, CrossLinkedDirectoriesCostEachSearchABoundedRead) {
  ImageCopy img("fd144.img");
  make_diamond(img.path());
  auto src = make_fat_source(img.path());
  ASSERT_EQ(list_all(*src, "\\X01\\").size(), 62u);  // ".", "..", X01..X60
  int most = 40;
  uint64_t worst = 0;
  size_t deepest = 0;
  walk_counting(*src, "\\", most, worst, deepest, 0);
  EXPECT_GE(deepest, 2u);
  // One directory's slots and those of the way down, 2 MiB each at most,
  // and the FAT: a search reads that much however deep the path.
  EXPECT_LE(worst, 5u << 20);
}

// What a search of `dir` reads from the disk when it is only begun, and
// when it is read to its end.
struct SearchCost {
  uint64_t begun = 0, read = 0;
};

SearchCost cost_of(DiskSource& src, std::string_view dir) {
  SearchCost c;
  const uint64_t before = bytes_read_so_far();
  auto search = src.list(dir);
  c.begun = bytes_read_so_far() - before;
  DirEntry e;
  while (search->next(e)) {
  }
  c.read = bytes_read_so_far() - before;
  return c;
}

TEST(FatHostile, EntriesSharingADirectoryLeadToOnePlace) {
  // P001 to P200 in \FAN all sent to BIG's cluster (300 files).
  ImageCopy img("walk_fan.img");
  const uint16_t big = fattest::first_cluster_of(img.path(), "BIG        ");
  char name[12];
  for (int i = 1; i <= 200; ++i) {
    std::snprintf(name, sizeof name, "P%03d       ", i);
    put_le16(img.path(), slot_offset(img.path(), name) + 0x1A, big);
  }
  auto src = make_fat_source(img.path());
  const std::vector<std::string> in_big = names(list_all(*src, "\\FAN\\BIG\\"));
  ASSERT_EQ(in_big.size(), 302u);
  EXPECT_EQ(names(list_all(*src, "\\FAN\\P150\\")), in_big);
  EXPECT_EQ(src->list("\\FAN\\P150\\")->place(), big);
  EXPECT_EQ(src->list("\\FAN\\BIG\\")->place(), big);
  EXPECT_NE(src->list("\\FAN\\")->place(), big);
  EXPECT_EQ(src->list("\\")->place(), 0u) << "the fixed root";
  EXPECT_EQ(src->list("\\NONE\\")->place(), std::nullopt);
  // Only asking for its entries reads the directory's slots: a walk that
  // knows the place already pays for finding it, not for reading it.
  const SearchCost c = cost_of(*src, "\\FAN\\P150\\");
  EXPECT_GE(c.read - c.begun, 302u * 32);
  // Once \FAN has been read, as a walk reads it, each of its subdirectories
  // is found without reading the way down to it again: the boot sector and
  // little else, where the way down is the root and 200 slots of \FAN.
  (void)list_all(*src, "\\FAN\\");
  EXPECT_LE(cost_of(*src, "\\FAN\\P200\\").begun, 1024u);
  EXPECT_LE(cost_of(*src, "\\fan\\p001\\").begun, 1024u) << "in any case";
  EXPECT_GT(cost_of(*src, "\\FAN\\.\\P200\\").begun, 7u * 1024) << "the long way";
}

TEST(FatHostile, TheRootOfFat32IsPlacedAtItsCluster) {
  ImageCopy img("fat32.img");
  auto src = make_fat_source(img.path());
  EXPECT_EQ(src->list("\\")->place(), 2u);
  EXPECT_EQ(src->list("\\ONE\\")->place(), fattest::first_cluster_of(img.path(), "ONE        "));
}

}  // namespace
}  // namespace disklore
