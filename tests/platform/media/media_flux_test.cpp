// MAME floppy images of two sector-pattern diskettes (360 KB at double
// density, 1.2 MB at high density, from a floppy-image library's test set)
// decode through the phase-locked loop to every sector of the raw images
// they were made from; the same images cut, with their track tables
// pointing away or claiming too much, or with a track's compressed bytes
// spoilt, are refused or read in part: a track that cannot be decoded has
// unreadable sectors, never made-up ones.

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/flux_pll.h"
#include "platform/host/media/ibm_track.h"
#include "platform/host/media/mfi.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::expect_diskette_reads_as;
using mediatest::put_le;

const std::string& dd() {
  return mediatest::flux_bytes("sector_test_360k.mfi");
}
const std::string& raw_dd() {
  return mediatest::flux_bytes("sector_test_360k.img");
}

// The disk in `bytes` as the media table finds it: by content alone.
std::shared_ptr<Medium> open_as(const std::string& bytes, std::string* why = nullptr) {
  Unpacked u = unpack(make_memory_medium(bytes));
  if (why) *why = u.why;
  if (u.containers != 1) return nullptr;
  return u.disk;
}

TEST(MameFloppyImages, DecodeToEverySectorOfTheRawImageAtBothDensities) {
  for (const char* name : {"sector_test_360k", "sector_test_1200k"}) {
    SCOPED_TRACE(name);
    const std::string& raw = mediatest::flux_bytes(std::string(name) + ".img");
    ASSERT_FALSE(raw.empty());
    auto disk = open_as(mediatest::flux_bytes(std::string(name) + ".mfi"));
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->length(), raw.size());
    expect_diskette_reads_as(*disk, raw, "a flux image is never written");
  }
}

TEST(MameFloppyImages, KnownByContentNotByName) {
  std::string older = dd();
  older.replace(0, 4, "MESS");
  auto disk = open_as(older);
  ASSERT_TRUE(disk);
  EXPECT_EQ(compare(*disk, raw_dd(), 512), (Comparison{720, 0, 0}));
  std::string other = dd();
  other.replace(0, 4, "MAMA");
  EXPECT_FALSE(open_as(other));
  std::string why;
  EXPECT_FALSE(open_mfi(make_memory_medium(std::string(32, '\0')), &why));
}

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// The image with its first track's cell lengths rewritten as the positions
// they reach (recompressed by zlib and put at the end).
std::string with_positions(std::string img) {
  const uint32_t at = le32(img, 32), packed = le32(img, 36), size = le32(img, 40);
  std::string cells(size, '\0');
  uLongf made = size;
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(cells.data()), &made,
                       reinterpret_cast<const Bytef*>(img.data() + at), packed),
            Z_OK);
  uint32_t pos = 0;
  for (size_t i = 0; i + 4 <= cells.size(); i += 4) {
    const uint32_t e = le32(cells, i);
    pos += e & 0x0FFFFFFF;
    put_le(cells, i, (e & 0xF0000000) | pos, 4);
  }
  std::string out(compressBound(size), '\0');
  uLongf out_n = out.size();
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &out_n,
                     reinterpret_cast<const Bytef*>(cells.data()), size),
            Z_OK);
  out.resize(out_n);
  put_le(img, 32, img.size(), 4);
  put_le(img, 36, out.size(), 4);
  return img + out;
}

// A track that holds the positions of its transitions, not the lengths
// between them, reads the same.
TEST(MameFloppyImages, ATrackOfPositionsReadsAsOneOfLengths) {
  auto disk = open_as(with_positions(dd()));
  ASSERT_TRUE(disk);
  EXPECT_EQ(compare(*disk, raw_dd(), 512), (Comparison{720, 0, 0}));
}

constexpr size_t kTable = 32;
constexpr size_t kEntry = 16;
constexpr size_t kTrack5 = kTable + 5 * kEntry;  // track 5: cylinder 2, head 1

// Damage in the table or the tracks: the image is refused, or what cannot
// be decoded is unreadable; nothing reads as other bytes than the raw
// image's.
TEST(MameFloppyImages, DamageIsBoundedAndNeverMadeUp) {
  struct Case {
    const char* what;
    void (*patch)(std::string&);
    bool opens;
    uint64_t unreadable;  // sectors
  };
  const Case cases[] = {
      {"cut inside its header", [](std::string& b) { b.resize(20); }, false, 0},
      {"cut inside its table", [](std::string& b) { b.resize(kTable + 10 * kEntry); }, false, 0},
      {"claiming 4000 cylinders", [](std::string& b) { put_le(b, 16, 4000, 4); }, false, 0},
      {"claiming three heads", [](std::string& b) { put_le(b, 20, 3, 4); }, false, 0},
      {"track 5 past the end", [](std::string& b) { put_le(b, kTrack5, 0xFFFFFFF0, 4); }, true, 9},
      {"track 5 running past the end",
       [](std::string& b) { put_le(b, kTrack5 + 4, 0x7FFFFFFF, 4); }, true, 9},
      {"track 5 claiming 2 GB", [](std::string& b) { put_le(b, kTrack5 + 8, 0x7FFFFFF0, 4); }, true,
       9},
      {"track 5 claiming more than it can inflate to",
       [](std::string& b) { put_le(b, kTrack5 + 8, 0x00400000, 4); }, true, 9},
      {"track 5 of garbage",
       [](std::string& b) {
         const size_t at = size_t(uint8_t(b[kTrack5])) | size_t(uint8_t(b[kTrack5 + 1])) << 8 |
                           size_t(uint8_t(b[kTrack5 + 2])) << 16;
         for (size_t k = 0; k < 64; ++k) b[at + k] = char(k * 37 + 11);
       },
       true, 9},
      // The layout comes from the tracks after it.
      {"first track gone", [](std::string& b) { put_le(b, kTable, 0xFFFFFFF0, 4); }, true, 9},
      {"every track gone",
       [](std::string& b) {
         const uint64_t tracks = mediatest::get_le(b, 16, 4) * mediatest::get_le(b, 20, 4);
         for (size_t t = 0; t < tracks; ++t) put_le(b, kTable + t * kEntry, 0xFFFFFFF0, 4);
       },
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = dd();
    c.patch(bytes);
    std::string why;
    auto disk = open_as(bytes, &why);
    ASSERT_EQ(bool(disk), c.opens) << why;
    if (!disk) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    ASSERT_LE(disk->length(), raw_dd().size());
    const Comparison got = compare(*disk, raw_dd(), 512);
    EXPECT_EQ(got.different, 0u);
    EXPECT_EQ(got.unreadable, c.unreadable);
  }
  // Cut in half: the tracks past the cut are unreadable, those before read.
  std::string cut = dd();
  cut.resize(cut.size() / 2);
  auto disk = open_as(cut);
  ASSERT_TRUE(disk);
  const Comparison got = compare(*disk, raw_dd(), 512);
  EXPECT_EQ(got.different, 0u);
  EXPECT_GT(got.same, 720u / 3);
}

// The loop follows a drive that turns 10% slow, with a wobble of 3% either way: MFM cells of
// a known pattern written at a drifting speed come back as those cells.
TEST(FluxLoop, FollowsADriftingSpeed) {
  // Cells 1001 0010 0100 ... : intervals of 3, 3, 3 ... and then 2 and 4.
  const std::vector<int> pattern = {2, 3, 4, 3, 2, 2, 4, 3, 3, 2, 4, 4};
  std::vector<uint32_t> intervals;
  std::vector<bool> want;
  for (int i = 0; i < 6000; ++i) {
    const int n = pattern[i % pattern.size()];
    const double speed = 1.10 + 0.03 * ((i / 500) % 2 ? 1 : -1);
    intervals.push_back(uint32_t(n * 2000 * speed + ((i * 7919) % 200) - 100));
    for (int k = 1; k < n; ++k) want.push_back(false);
    want.push_back(true);
  }
  EXPECT_NEAR(nominal_cell(intervals), 2200, 150);
  // From the nominal cell, not the measured one: the loop finds the speed.
  const double cell = 2000;
  std::vector<uint8_t> cells;
  size_t count = 0;
  flux_to_cells(intervals, cell, 1e9, cells, count);
  ASSERT_EQ(count, want.size());
  size_t wrong = 0;
  for (size_t i = 0; i < count; ++i) wrong += ((cells[i / 8] >> (7 - i % 8)) & 1) != want[i];
  EXPECT_EQ(wrong, 0u);
  // Time past the span is not followed.
  flux_to_cells(intervals, cell, 20000, cells, count);
  EXPECT_LE(count, size_t(20000 / (cell * 0.85)) + 1);
}

}  // namespace
}  // namespace disklore::media
