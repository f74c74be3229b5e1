// Directory records of a genisoimage image, patched one field at a time:
// names kept or shortened, versions, files of several extents, extended
// attribute records, associated files, records crossing a sector, the
// volume identifier, and recording dates at the edges of DOS dates.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/iso/iso_directory.h"

namespace disklore {
namespace {

using fattest::ImageCopy;
using fattest::read_all;
using fattest::write_at;
using Names = std::vector<std::string>;

constexpr uint64_t kPvd = 16 * 2048;

uint32_t le32_at(const std::vector<uint8_t>& b, uint64_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// The root's records of a copy of iso_names.iso, by their identifiers, for
// a test to patch; and the DOS listing of a directory.
struct Names3 {
  ImageCopy img{"iso_names.iso"};
  // The offset of the record `id` in the directory whose record is at `dir`.
  uint64_t record(const std::string& id, uint64_t dir = kPvd + 156) const {
    const std::vector<uint8_t> b = read_all(img.path());
    const uint64_t start = uint64_t{le32_at(b, dir + 2)} * 2048, end = start + le32_at(b, dir + 10);
    for (uint64_t at = start; at < end;) {
      if (b[at] == 0) {
        at = (at / 2048 + 1) * 2048;
        continue;
      }
      if (std::string(reinterpret_cast<const char*>(&b[at + 33]), b[at + 32]) == id) return at;
      at += b[at];
    }
    ADD_FAILURE() << id << " not found";
    return 0;
  }
  void put(uint64_t at, const std::string& bytes) const {
    write_at(img.path(), at, bytes.data(), bytes.size());
  }
  void set_flags(const std::string& id, uint8_t bits) const {
    const uint64_t r = record(id);
    const uint8_t f = static_cast<uint8_t>(read_all(img.path())[r + 25] | bits);
    write_at(img.path(), r + 25, &f, 1);
  }
  std::vector<DirEntry> list(std::string_view dir = "\\", Reach* reach = nullptr) const {
    auto search = make_image_source(img.path())->list(dir);
    std::vector<DirEntry> out;
    DirEntry e;
    while (search->next(e)) out.push_back(e);
    if (reach) *reach = search->reach();
    return out;
  }
  Names names() const {
    Names n;
    for (const DirEntry& e : list()) n.push_back(e.name);
    return n;
  }
  std::string content(std::string_view path) const {
    auto f = make_image_source(img.path())->open_read(path);
    if (!f) return "(none)";
    std::string s;
    char buf[4096];
    for (size_t n; (n = f->read(buf, sizeof buf)) > 0;) s.append(buf, n);
    return s;
  }
};

const Names kAsMade = {"ASSOC.TXT", "D.DAT",        "E.DAT", "M.DAT",
                       "N.DAT",     "NINECH~1.TXT", "X.TXT", "Y.TXT"};

TEST(IsoRecords, ANineCharacterBaseNameIsShortened) {
  Names3 n;
  EXPECT_EQ(n.names(), kAsMade);
  EXPECT_EQ(n.content("\\NINECH~1.TXT"), "nine\r\n");
}

TEST(IsoRecords, TwoVersionsOfOneFileGetTwoNames) {
  // Every other name 8.3 (NINECHARS.TXT made NINE.TXT), and Y.TXT made a
  // second version of X.TXT.
  Names3 n;
  const uint64_t nine = n.record("NINECHARS.TXT;1");
  n.put(nine + 32, std::string(1, 10) + "NINE.TXT;1");
  n.put(n.record("Y.TXT;1") + 33, "X.TXT;2");
  const Names got = n.names();
  ASSERT_EQ(got.size(), kAsMade.size());
  EXPECT_EQ(Names(got.begin(), got.begin() + 5), Names(kAsMade.begin(), kAsMade.begin() + 5));
  EXPECT_EQ(got[5], "NINE.TXT");
  // In recorded order, the lower version first, each a name of its own.
  EXPECT_EQ(got[6], "X.TXT");
  EXPECT_NE(got[7], "X.TXT");
  EXPECT_EQ(n.content("\\" + got[6]), "x\r\n");
  EXPECT_EQ(n.content("\\" + got[7]), "y\r\n");
}

TEST(IsoRecords, AFileOfTwoExtentsIsOneFileOfTheirSizes) {
  Names3 n;
  n.set_flags("M.DAT;1", 0x80);  // more records follow for this file
  n.put(n.record("N.DAT;1") + 33, "M.DAT;1");
  const std::vector<DirEntry> got = n.list();
  ASSERT_EQ(got.size(), kAsMade.size() - 1);
  EXPECT_EQ(got[3].name, "M.DAT");
  EXPECT_EQ(got[3].size, 4096u);
  EXPECT_EQ(got[4].name, "NINECH~1.TXT");
  EXPECT_EQ(n.content("\\M.DAT"), std::string(2048, 'm') + std::string(2048, 'n'));
}

TEST(IsoRecords, AnExtendedAttributeRecordComesBeforeTheData) {
  // E.DAT's extent moved back one block, that block its extended attribute
  // record: the data still begins where it did.
  Names3 n;
  const uint64_t r = n.record("E.DAT;1");
  const std::vector<uint8_t> b = read_all(n.img.path());
  const uint32_t extent = le32_at(b, r + 2) - 1;
  const uint8_t le[4] = {uint8_t(extent), uint8_t(extent >> 8), uint8_t(extent >> 16),
                         uint8_t(extent >> 24)};
  const uint8_t be[4] = {le[3], le[2], le[1], le[0]};
  write_at(n.img.path(), r + 2, le, 4);
  write_at(n.img.path(), r + 6, be, 4);
  const uint8_t one = 1;
  write_at(n.img.path(), r + 1, &one, 1);
  EXPECT_EQ(n.content("\\E.DAT"), std::string(2048, 'e'));
}

TEST(IsoRecords, AnAssociatedFileIsLeftOut) {
  Names3 n;
  n.set_flags("ASSOC.TXT;1", 0x04);
  EXPECT_EQ(n.names(), Names(kAsMade.begin() + 1, kAsMade.end()));
}

TEST(IsoRecords, ARecordCrossingIntoTheNextSectorCutsTheDirectoryThere) {
  // BIG of iso_fan.iso spans several sectors; the last record of its first
  // sector made longer, into the second.
  ImageCopy img("iso_fan.iso");
  std::vector<uint8_t> b = read_all(img.path());
  const uint64_t root = uint64_t{le32_at(b, kPvd + 156 + 2)} * 2048;
  uint64_t big = root;
  while (std::string(reinterpret_cast<const char*>(&b[big + 33]), b[big + 32]) != "BIG")
    big += b[big];
  const uint64_t start = uint64_t{le32_at(b, big + 2)} * 2048;
  ASSERT_GT(le32_at(b, big + 10), 2048u);
  uint64_t last = start;
  size_t before = 0;  // the records ahead of it, "." and ".." among them
  while (last + b[last] < start + 2048 && b[last + b[last]] != 0) {
    last += b[last];
    ++before;
  }
  const uint8_t longer = static_cast<uint8_t>(start + 2048 - last + 10);
  write_at(img.path(), last, &longer, 1);
  auto search = make_image_source(img.path())->list("\\BIG\\");
  std::vector<std::string> got;
  DirEntry e;
  while (search->next(e)) got.push_back(e.name);
  EXPECT_EQ(search->reach(), Reach::kCut);
  ASSERT_EQ(got.size(), before);
  EXPECT_EQ(got.back(), [&] {
    char name[16];
    std::snprintf(name, sizeof name, "F%03zu.TXT", before - 2);
    return std::string(name);
  }());
}

TEST(IsoRecords, NulsInTheVolumeIdentifierAreBlanks) {
  Names3 n;
  n.put(kPvd + 40, std::string("CD\0ROM", 6) + std::string(26, '\0'));
  EXPECT_EQ(make_image_source(n.img.path())->label(), "CD ROM     ");
  n.put(kPvd + 40, std::string(32, '\0'));
  EXPECT_EQ(make_image_source(n.img.path())->label(), std::nullopt);
}

struct WhenCase {
  const char* name;
  uint8_t when[7];  // years since 1900, month, day, hour, minute, second, zone
  unsigned year, month, day, hour, minute, second;
};

void PrintTo(const WhenCase& c, std::ostream* os) {
  *os << c.name;
}

class IsoRecordedDate : public testing::TestWithParam<WhenCase> {};

TEST_P(IsoRecordedDate, PacksToDosDateAndTime) {
  const WhenCase& c = GetParam();
  uint16_t date = 0, time = 0;
  iso::pack_recorded(c.when, date, time);
  EXPECT_EQ(date, (c.year - 1980) * 512 + c.month * 32 + c.day);
  EXPECT_EQ(time, c.hour * 2048 + c.minute * 32 + c.second / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Edges, IsoRecordedDate,
    testing::Values(
        WhenCase{"last_second_of_1979", {79, 12, 31, 23, 59, 59, 0}, 1980, 1, 1, 0, 0, 0},
        WhenCase{"first_second_of_1980", {80, 1, 1, 0, 0, 1, 0}, 1980, 1, 1, 0, 0, 0},
        WhenCase{"early_1980", {80, 1, 2, 3, 4, 6, 0}, 1980, 1, 2, 3, 4, 6},
        WhenCase{"june_1980", {80, 6, 15, 12, 30, 10, 0}, 1980, 6, 15, 12, 30, 10},
        WhenCase{"last_of_2107", {207, 12, 31, 23, 59, 58, 0}, 2107, 12, 31, 23, 59, 58},
        WhenCase{"first_of_2108", {208, 1, 1, 0, 0, 0, 0}, 2107, 12, 31, 23, 59, 58},
        WhenCase{"month_13", {96, 13, 1, 0, 0, 0, 0}, 1980, 1, 1, 0, 0, 0},
        WhenCase{"day_0", {96, 7, 0, 0, 0, 0, 0}, 1980, 1, 1, 0, 0, 0}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace disklore
