// CHD images made by chdman from ISO images, CUE sheets of raw sectors and
// partitioned hard disks (tests/fixtures/media_chd.sh): each reads as the
// ISO or the raw disk it was made from, byte for byte; one that needs its
// parent, another version or a codec this program lacks is refused with
// the reason; a damaged map is refused, a damaged hunk reads as an
// unreadable part of the disk. The hard disks also answer to every check
// of the virtual disks (media_vdisk_test.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/host/drives/image_source.h"
#include "platform/host/media/chd.h"
#include "platform/host/media/chd_codecs.h"
#include "platform/host/media/chd_huffman.h"
#include "platform/host/media/chd_map.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::fixture_bytes;
using mediatest::get_be;
using mediatest::put_be;

std::string path_of(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/chd/" + name;
}

std::unique_ptr<Medium> open_bytes(std::string bytes, std::string* why) {
  return open_chd(make_memory_medium(std::move(bytes)), why);
}

TEST(MediaChd, EveryCdReadsAsTheIsoItWasMadeFrom) {
  const std::string& iso = fixture_bytes("chd/cd.iso");
  for (const char* name : {"cd.chd", "raw.chd", "xa.chd", "xa2336.chd", "mixed.chd"})
    mediatest::expect_opens_as_iso(path_of(name), iso);
}

TEST(MediaChd, ACdIsCataloguedAsTheCdRom) {
  const std::unique_ptr<DiskSource> source = make_image_source(path_of("mixed.chd"));
  ASSERT_TRUE(source->is_disk());
  EXPECT_EQ(source->label(), "CHDCD      ");
}

TEST(MediaChd, RefusesWhatItCannotReadAndSaysWhy) {
  const std::string& cd = fixture_bytes("chd/cd.chd");
  const struct {
    const char* name;
    uint64_t offset;
    uint64_t value;
    int width;
    const char* why;
  } cases[] = {
      {"version 4", 0x0C, 4, 4, "a CHD of version 4, which this program does not read"},
      {"version 6", 0x0C, 6, 4, "a CHD of version 6, which this program does not read"},
      {"LZMA hunks said to be zstd", 0x10, chd_tag("cdzs"), 4, "a CHD compressed with zstd"},
      {"deflate hunks said to be zstd", 0x14, chd_tag("zstd"), 4, "a CHD compressed with zstd"},
      {"an A/V codec", 0x10, chd_tag("avhu"), 4,
       "a CHD compressed with a codec this program does not know"},
      {"a codec of none for compressed hunks", 0x18, 0, 4, "the CHD's map is damaged"},
      {"a parent named", 0x68, 1, 1, "a CHD that needs its parent"},
      {"hunks of no bytes", 0x38, 0, 4, "the CHD header is damaged"},
      {"hunks of 4 GB", 0x38, 0xFFFFFFFF, 4, "the CHD header is damaged"},
      {"hunks of frames and a half", 0x38, 2448 * 8 + 1224, 4, "the CHD header is damaged"},
      {"a disk of 2^60 bytes", 0x20, 1ull << 60, 8, "a CHD larger than this program reads"},
      {"its map past the end", 0x28, 1ull << 40, 8, "the CHD's map lies past the end of the file"},
      {"the map's CRC", get_be(cd, 0x28, 8) + 10, 0x1234, 2, "the CHD's map fails its check"},
      {"the last hunks' places in the map",
       get_be(cd, 0x28, 8) + 16 + get_be(cd, get_be(cd, 0x28, 8), 4) - 4, 0x5A5A, 2,
       "the CHD's map fails its check"},
      {"the map's code", get_be(cd, 0x28, 8) + 16, 0x1111, 2, "the CHD's map is damaged"},
      {"a track list that names itself next", get_be(cd, 0x30, 8) + 8, get_be(cd, 0x30, 8), 8,
       "the CHD's track list is damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = cd;
    put_be(bad, c.offset, c.value, c.width);
    std::string why;
    EXPECT_FALSE(open_bytes(bad, &why));
    EXPECT_EQ(why, c.why);
  }
  mediatest::expect_refused(path_of("hd_child.chd"), "a CHD that needs its parent");
  // The track list's text: no data track, or no number of frames.
  const struct {
    const char* from;
    const char* to;
    const char* why;
  } texts[] = {
      {"TYPE:MODE1 ", "TYPE:AUDIO ", "a CHD of a CD with no data track"},
      {"FRAMES:845", "FRAMES:8x5", "the CHD's track list is damaged"},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.to);
    std::string bad = cd;
    const size_t at = bad.find(t.from);
    ASSERT_NE(at, std::string::npos);
    bad.replace(at, std::string(t.from).size(), t.to);
    std::string why;
    EXPECT_FALSE(open_bytes(bad, &why));
    EXPECT_EQ(why, t.why);
  }
}

TEST(MediaChd, ACodecWhoseLibraryIsMissingIsRefusedByName) {
  const ChdLibraries none{"libdisklore-no-such-lzma.so.5", "libdisklore-no-such-flac.so.12"};
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"cd.chd", "a CHD that needs liblzma, which is missing"},
      {"hd_flac.chd", "a CHD that needs libFLAC, which is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(open_chd(mediatest::fixture_medium(std::string("chd/") + c.name), &why, none));
    EXPECT_EQ(why, c.why);
  }
  // An image whose hunks need neither opens without them.
  std::string why;
  EXPECT_TRUE(open_chd(mediatest::fixture_medium("chd/hd_zlib.chd"), &why, none)) << why;
}

TEST(MediaChd, AHunkThatFailsItsCheckIsUnreadableAndTheRestReads) {
  const std::string& iso = fixture_bytes("chd/cd.iso");
  // Bytes inside the compressed hunks between the header's metadata and
  // the map at the end.
  for (uint64_t at : {uint64_t{0x4000}, uint64_t{0x20000}}) {
    SCOPED_TRACE(at);
    std::string bad = fixture_bytes("chd/cd.chd");
    bad[at] = static_cast<char>(bad[at] ^ 0x5A);
    std::string why;
    auto disk = open_bytes(bad, &why);
    ASSERT_TRUE(disk) << why;
    const Comparison t = compare(*disk, iso, 2048);
    EXPECT_GT(t.unreadable, 0u);
    EXPECT_GT(t.same, 0u);
    EXPECT_EQ(t.different, 0u);
  }
}

TEST(MediaChd, AHunkPlacedPastTheEndIsUnreadableAndTheRestReads) {
  // The map of an image without codecs: a hunk's place, 4 bytes, in hunks.
  std::string bad = fixture_bytes("chd/hd_none.chd");
  const uint64_t map = get_be(bad, 0x28, 8);
  uint64_t k = 0;
  while (get_be(bad, map + 4 * k, 4) == 0) ++k;
  put_be(bad, map + 4 * k, 0xFFFFFFFF, 4);
  std::string why;
  auto disk = open_bytes(bad, &why);
  ASSERT_TRUE(disk) << why;
  const Comparison t = compare(*disk, fixture_bytes("vdisk_hd.raw"), 4096);
  EXPECT_EQ(t.unreadable, 1u);
  EXPECT_EQ(t.different, 0u);
  EXPECT_EQ(t.same, 8191u);
}

TEST(MediaChd, ACdCutShortIsRefusedForItsMapAtTheEnd) {
  const std::string& cd = fixture_bytes("chd/cd.chd");
  for (uint64_t cut :
       {uint64_t{0}, uint64_t{7}, uint64_t{100}, uint64_t{124}, cd.size() / 2, cd.size() - 1}) {
    SCOPED_TRACE(cut);
    std::string why;
    EXPECT_FALSE(open_bytes(cd.substr(0, cut), &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(MediaChd, TheCdSectorsEccIsMadeAsTheStandardLaysItOut) {
  // Sectors written by the fixtures' writer of the published layout, mode
  // 1 and mode 2 form 1 (its parity taking the header as zeros), their
  // parity cleared and made again.
  for (const char* bin : {"cue/disc.bin", "cue/xa.bin"}) {
    SCOPED_TRACE(bin);
    const std::string raw = fixture_bytes(bin).substr(2352 * 16, 2352);
    std::string made = raw;
    std::fill(made.begin() + 0x81C, made.begin() + 0x930, '\0');
    make_cd_ecc(reinterpret_cast<uint8_t*>(made.data()));
    EXPECT_TRUE(made == raw);
  }
}

TEST(MediaChd, HuffmanLengthsThatMakeNoPrefixCodeAreRefused) {
  // The run-length form of 16 codes, 4 bits a length (1, then 1: a length
  // of 1; 1, then L, then n: L n + 3 times): three codes of one bit, then
  // two and the rest unused, a complete code.
  const uint8_t three_of_one[] = {0x11, 0x11, 0x11, 0x10, 0xA0};
  BitReader bits(three_of_one, sizeof three_of_one);
  EXPECT_FALSE(HuffmanCode(16, 8).read_run_length(bits));
  // Lengths 2, 1, 2: the longest codes take the smallest values, so
  // symbol 0 is 00, symbol 2 is 01 and symbol 1 is 1.
  const uint8_t two_one_two[] = {0x21, 0x12, 0x10, 0xA0};
  BitReader ok(two_one_two, sizeof two_one_two);
  HuffmanCode code(16, 8);
  ASSERT_TRUE(code.read_run_length(ok));
  const uint8_t coded[] = {0x88};  // 1 00 01
  BitReader in(coded, sizeof coded);
  EXPECT_EQ(code.decode(in), 1);
  EXPECT_EQ(code.decode(in), 0);
  EXPECT_EQ(code.decode(in), 2);
}

TEST(MediaChd, TheMapCrcIsTheFormatsCcittCrc) {
  const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(chd_crc16(text, sizeof text), 0x29B1);
}

}  // namespace
}  // namespace disklore::media
