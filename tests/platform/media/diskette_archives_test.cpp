// Diskette archives made by dsktrans, patched where the archive says two
// things at once: a CopyQM header whose used cylinders are more than its
// total (the disk is as large as its data), and an ImageDisk track that
// records one sector twice (a readable copy wins over an unreadable one,
// else the first; the sector it left out is missing).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/host/media/cqm.h"
#include "platform/host/media/imd.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::fixture_bytes;
using mediatest::read_whole;

constexpr size_t kCqmHeader = 133;

TEST(CqmCylinders, MoreUsedCylindersThanTotalMakeTheDiskAsLargeAsItsData) {
  const std::string raw = fixture_bytes("cqm_360.img");
  std::string b = fixture_bytes("cqm_360.cqm");
  ASSERT_EQ(uint8_t(b[0x5A]), 40);
  ASSERT_EQ(uint8_t(b[0x5B]), 40);
  b[0x5B] = 30;  // total cylinders, the check byte made right again
  b[0x84] = 0;
  unsigned sum = 0;
  for (size_t i = 0; i < kCqmHeader; ++i) sum += uint8_t(b[i]);
  b[0x84] = static_cast<char>(-sum);
  std::string why;
  auto disk = open_cqm(make_memory_medium(b), &why);
  ASSERT_TRUE(disk) << why;
  ASSERT_EQ(disk->length(), raw.size());
  EXPECT_TRUE(read_whole(*disk) == raw);
}

// The third track record of imd_360.imd as dsktrans records it: cylinder
// 1, head 0, nine sectors of 512 bytes numbered 1 to 9 (the first track
// keeps them all, so the grid stays nine sectors), no cylinder or head
// map, every record data (type 1).
constexpr uint64_t kTrackAt = 2 * 9 * 512;  // its first sector in the raw image

struct Track {
  size_t map = 0;
  size_t type[9] = {};  // where each record's type byte lies
};
Track third_track(const std::string& b) {
  size_t p = b.find('\x1a') + 1;
  for (int skip = 0; skip < 2; ++skip) {
    size_t at = p + 5 + 9;
    for (int i = 0; i < 9; ++i) at += 1 + (uint8_t(b[at]) % 2 ? 512 : uint8_t(b[at]) ? 1 : 0);
    p = at;
  }
  Track t;
  EXPECT_EQ(b.substr(p, 5), std::string("\x05\x01\x00\x09\x02", 5));
  t.map = p + 5;
  size_t at = t.map + 9;
  for (size_t& type : t.type) {
    type = at;
    EXPECT_EQ(b[at], 1);
    at += 1 + 512;
  }
  return t;
}

struct Twice {
  const char* name;
  bool first_unreadable;  // the first copy recorded with a data error (5)
};

class ImdTwice : public testing::TestWithParam<Twice> {};

TEST_P(ImdTwice, TheReadableCopyElseTheFirstAndTheLeftOutSectorMissing) {
  const std::string raw = fixture_bytes("imd_360.img");
  std::string b = fixture_bytes("imd_360.imd");
  const Track t = third_track(b);
  b[t.map + 8] = 1;  // the ninth record is sector 1 again; no sector 9
  if (GetParam().first_unreadable) {
    ASSERT_EQ(b[t.type[0]], 1);
    b[t.type[0]] = 5;
  }
  std::string why;
  auto disk = open_imd(make_memory_medium(b), &why);
  ASSERT_TRUE(disk) << why;
  ASSERT_EQ(disk->length(), raw.size());
  // The copy that wins: the first record's, or the ninth's.
  const std::string sector1 =
      raw.substr(kTrackAt + (GetParam().first_unreadable ? 8 * 512 : 0), 512);
  ASSERT_NE(raw.substr(kTrackAt, 512), raw.substr(kTrackAt + 8 * 512, 512));
  std::string got(512, '\0');
  ASSERT_TRUE(disk->read(kTrackAt, got.data(), got.size()));
  EXPECT_TRUE(got == sector1);
  EXPECT_FALSE(disk->read(kTrackAt + 8 * 512, got.data(), 512)) << "sector 9 is not recorded";
  // One read across the slot recorded twice goes on to the next sector.
  std::string eight(8 * 512, '\0');
  ASSERT_TRUE(disk->read(kTrackAt, eight.data(), eight.size()));
  EXPECT_TRUE(eight == sector1 + raw.substr(kTrackAt + 512, 7 * 512));
  size_t same = 0;
  for (uint64_t at = 0; at < raw.size(); at += 512) {
    if (at == kTrackAt || at == kTrackAt + 8 * 512) continue;
    same += disk->read(at, got.data(), 512) && got == raw.substr(at, 512);
  }
  EXPECT_EQ(same, raw.size() / 512 - 2) << "every other sector as it was";
}

INSTANTIATE_TEST_SUITE_P(Copies, ImdTwice,
                         testing::Values(Twice{"both_readable", false},
                                         Twice{"first_unreadable", true}),
                         [](const testing::TestParamInfo<Twice>& i) { return i.param.name; });

// Every track but the first recorded again after the last, each sector of
// the second recording a fill of AAh: the first recording of each sector
// is the one that reads, whatever order the copies are put in.
TEST(ImdTracksTwice, EveryTrackRecordedAgainReadsAsItsFirstRecording) {
  const std::string raw = fixture_bytes("imd_360.img");
  std::string b = fixture_bytes("imd_360.imd");
  for (int cylinder = 1; cylinder < 40; ++cylinder)
    for (int head = 0; head < 2; ++head) {
      b +=
          std::string{'\x05', static_cast<char>(cylinder), static_cast<char>(head), '\x09', '\x02'};
      b += "\x01\x02\x03\x04\x05\x06\x07\x08\x09";
      for (int sector = 0; sector < 9; ++sector) b += "\x02\xAA";
    }
  std::string why;
  auto disk = open_imd(make_memory_medium(b), &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_TRUE(read_whole(*disk) == raw);
}

}  // namespace
}  // namespace disklore::media
