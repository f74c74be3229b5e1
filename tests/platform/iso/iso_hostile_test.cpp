// Damaged and hostile ISO 9660 images, each made from a genisoimage image
// by patching bytes: every one gives a bounded result that says what could
// not be read (a cut, a loop, a directory out of reach), never a crash, a
// hang or a read outside the image.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/image_source.h"

namespace disklore {
namespace {

using fattest::ImageCopy;
using fattest::put_le32;
using fattest::read_all;
using fattest::write_at;

constexpr uint64_t kPvd = 16 * 2048;

uint32_t le32_at(const std::vector<uint8_t>& b, uint64_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Both halves of a both-byte-order 32-bit field.
void put_both32(const std::string& image, uint64_t at, uint32_t v) {
  put_le32(image, at, v);
  const uint8_t be[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  write_at(image, at + 4, be, 4);
}

// The offset of the directory record named `id` in the directory whose
// record is at `dir_record`, by the tests' own reading of the format.
uint64_t record_of(const std::string& image, uint64_t dir_record, const std::string& id) {
  const std::vector<uint8_t> b = read_all(image);
  const uint64_t start = uint64_t{le32_at(b, dir_record + 2)} * 2048;
  const uint64_t end = start + le32_at(b, dir_record + 10);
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

struct Hostile {
  ImageCopy img{"iso_hostile.iso"};
  uint64_t root = kPvd + 156;
  uint64_t loop = record_of(img.path(), root, "LOOP");
  uint64_t inner = record_of(img.path(), loop, "INNER");
  uint64_t a = record_of(img.path(), root, "A.TXT;1");
  uint64_t c = record_of(img.path(), inner, "C.TXT;1");
  uint32_t extent_of(uint64_t record) { return le32_at(read_all(img.path()), record + 2); }
};

struct Seen {
  std::vector<std::string> names;
  Reach reach = Reach::kWhole;
};

Seen list(const std::string& image, std::string_view dir) {
  Seen s;
  auto src = make_image_source(image);
  auto search = src->list(dir);
  DirEntry e;
  while (search->next(e)) s.names.push_back(e.name);
  s.reach = search->reach();
  return s;
}

using Names = std::vector<std::string>;

TEST(IsoHostile, ADirectoryLeadingBackIntoItsOwnPathIsALoop) {
  for (bool to_root : {false, true}) {
    Hostile h;
    put_both32(h.img.path(), h.inner + 2, h.extent_of(to_root ? h.root : h.loop));
    EXPECT_EQ(list(h.img.path(), "\\LOOP\\").reach, Reach::kWhole);
    const Seen s = list(h.img.path(), "\\LOOP\\INNER\\");
    EXPECT_EQ(s.reach, Reach::kLoop);
    EXPECT_TRUE(s.names.empty());
  }
}

TEST(IsoHostile, ARecordTooShortForItsNameCutsTheDirectoryThere) {
  Hostile h;
  const uint8_t long_id = 200;
  write_at(h.img.path(), h.a + 32, &long_id, 1);
  const Seen s = list(h.img.path(), "\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  EXPECT_TRUE(s.names.empty());  // A.TXT was the first record after "." and ".."
}

TEST(IsoHostile, ARecordRunningPastItsSectorCutsTheDirectory) {
  Hostile h;
  // Records of 255 bytes, each a file X, from the end of LOOP's record up to
  // one that runs past the end of the root's one sector.
  uint64_t at = h.loop + read_all(h.img.path())[h.loop];
  const uint64_t sector_end = uint64_t{h.extent_of(h.root)} * 2048 + 2048;
  std::vector<uint8_t> x(255, 0);
  x[0] = 255;
  x[32] = 1;
  x[33] = 'X';
  for (; at < sector_end; at += 255) write_at(h.img.path(), at, x.data(), x.size());
  const Seen s = list(h.img.path(), "\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  ASSERT_GE(s.names.size(), 3u);
  EXPECT_EQ(Names(s.names.begin(), s.names.begin() + 3), (Names{"A.TXT", "LOOP", "X"}));
}

TEST(IsoHostile, ARecordTooShortForItsFixedPartAtTheEndOfTheDirectoryCutsIt) {
  Hostile h;
  // Records of files X from the end of LOOP's record, the last one sized so
  // that a record of 5 bytes, too short to hold even its name's length,
  // ends the root's one sector, where nothing after it may be read.
  uint64_t at = h.loop + read_all(h.img.path())[h.loop];
  const uint64_t sector_end = uint64_t{h.extent_of(h.root)} * 2048 + 2048;
  std::vector<uint8_t> x(255, 0);
  x[32] = 1;
  x[33] = 'X';
  while (at < sector_end - 5) {
    const uint64_t left = sector_end - 5 - at;
    x[0] = static_cast<uint8_t>(left > 255 + 34 ? 255 : left > 255 ? 34 : left);
    write_at(h.img.path(), at, x.data(), x[0]);
    at += x[0];
  }
  ASSERT_EQ(at, sector_end - 5);
  const uint8_t tiny[5] = {5, 0, 0, 0, 0};
  write_at(h.img.path(), at, tiny, sizeof tiny);
  const Seen s = list(h.img.path(), "\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  ASSERT_GE(s.names.size(), 2u);
  EXPECT_EQ(Names(s.names.begin(), s.names.begin() + 2), (Names{"A.TXT", "LOOP"}));
}

TEST(IsoHostile, AFileWhoseSizeRunsPastTheImageCutsItsDirectory) {
  Hostile h;
  put_both32(h.img.path(), h.a + 10, 0xFFFFFF00u);
  const Seen s = list(h.img.path(), "\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  EXPECT_EQ(s.names, (Names{"A.TXT", "LOOP"}));
  auto file = make_image_source(h.img.path())->open_read("\\A.TXT");
  ASSERT_TRUE(file);
  uint64_t total = 0;
  char buf[65536];
  for (size_t n; (n = file->read(buf, sizeof buf)) > 0;) total += n;
  EXPECT_LE(total, read_all(h.img.path()).size());
}

TEST(IsoHostile, ATruncatedImageCutsTheDirectoryOfTheFilesItLost) {
  Hostile h;
  ASSERT_EQ(truncate(h.img.path().c_str(), off_t{h.extent_of(h.c)} * 2048), 0);
  const Seen s = list(h.img.path(), "\\LOOP\\INNER\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  EXPECT_EQ(s.names, (Names{".", "..", "C.TXT"}));
  auto file = make_image_source(h.img.path())->open_read("\\LOOP\\INNER\\C.TXT");
  ASSERT_TRUE(file);
  char buf[16];
  EXPECT_EQ(file->read(buf, sizeof buf), 0u);
}

TEST(IsoHostile, ADirectoryLargerThanTheImageIsReadUpToItsEnd) {
  Hostile h;
  put_both32(h.img.path(), h.loop + 10, 0xFFFFFFFFu);
  Seen s = list(h.img.path(), "\\LOOP\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  ASSERT_GE(s.names.size(), 4u);
  EXPECT_EQ(Names(s.names.begin(), s.names.begin() + 4), (Names{".", "..", "B.TXT", "INNER"}));
  put_both32(h.img.path(), h.loop + 2, 0x7FFFFFFFu);  // and past the end of the image
  s = list(h.img.path(), "\\LOOP\\");
  EXPECT_EQ(s.reach, Reach::kCut);
  EXPECT_TRUE(s.names.empty());
}

TEST(IsoHostile, AnAbsurdBlockSizeLeavesTheRootUnread) {
  for (unsigned size : {0u, 3000u, 4096u, 65535u}) {
    Hostile h;
    const uint8_t both[4] = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 8), uint8_t(size)};
    write_at(h.img.path(), kPvd + 128, both, 4);
    auto src = make_image_source(h.img.path());
    EXPECT_TRUE(src->is_disk());
    EXPECT_EQ(src->label(), "HOSTILE    ");
    EXPECT_EQ(list(h.img.path(), "\\").reach, Reach::kCut) << size;
    EXPECT_EQ(list(h.img.path(), "\\LOOP\\").reach, Reach::kNoDirectory);
    EXPECT_EQ(src->free_space()->free_clusters, 0u);
  }
}

TEST(IsoHostile, DescriptorsWithoutAPrimaryOneGiveNoLabelAndNoRoot) {
  Hostile h;
  // The primary descriptor made a supplementary one, and every block after
  // it up to the end of the image a boot record: no terminator anywhere.
  const std::vector<uint8_t> b = read_all(h.img.path());
  const uint8_t boot[7] = {0, 'C', 'D', '0', '0', '1', 1};
  for (uint64_t at = kPvd + 2048; at + 2048 <= b.size(); at += 2048)
    write_at(h.img.path(), at, boot, sizeof boot);
  const uint8_t supplementary = 2;
  write_at(h.img.path(), kPvd, &supplementary, 1);
  auto src = make_image_source(h.img.path());
  EXPECT_EQ(src->label(), std::nullopt);
  EXPECT_EQ(list(h.img.path(), "\\").reach, Reach::kCut);
}

TEST(IsoHostile, APathDeeperThanADosPathIsOutOfReach) {
  Hostile h;
  std::string deep = "\\";
  for (int i = 0; i < 130; ++i) deep += "LOOP\\";
  EXPECT_EQ(list(h.img.path(), deep).reach, Reach::kTooDeep);
}

TEST(IsoHostile, RecordsSharingADirectoryLeadToOnePlace) {
  // P001 to P200 all sent to BIG (300 files): its extent and its size.
  ImageCopy img("iso_fan.iso");
  const uint64_t root = kPvd + 156, big = record_of(img.path(), root, "BIG");
  const std::vector<uint8_t> b = read_all(img.path());
  char name[8];
  for (int i = 1; i <= 200; ++i) {
    std::snprintf(name, sizeof name, "P%03d", i);
    write_at(img.path(), record_of(img.path(), root, name) + 2, &b[big + 2], 16);
  }
  auto src = make_image_source(img.path());
  const Seen in_big = list(img.path(), "\\BIG\\");
  ASSERT_EQ(in_big.names.size(), 302u);
  EXPECT_EQ(list(img.path(), "\\P150\\").names, in_big.names);
  const uint64_t at = uint64_t{le32_at(b, big + 2)} * 2048;
  EXPECT_EQ(src->list("\\P150\\")->place(), at);
  EXPECT_EQ(src->list("\\BIG\\")->place(), at);
  EXPECT_EQ(src->list("\\")->place(), uint64_t{le32_at(b, root + 2)} * 2048);
  EXPECT_EQ(src->list("\\NONE\\")->place(), std::nullopt);
  // Only asking for its entries reads the directory's records: a walk that
  // knows the place already pays for finding it, not for reading it.
  const uint64_t before = fattest::bytes_read_so_far();
  auto search = src->list("\\P151\\");
  const uint64_t begun = fattest::bytes_read_so_far() - before;
  DirEntry e;
  while (search->next(e)) {
  }
  EXPECT_GE(fattest::bytes_read_so_far() - before - begun, le32_at(b, big + 10));
}

}  // namespace
}  // namespace disklore
