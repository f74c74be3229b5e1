// VMDK disks converted by qemu-img from raw images read back byte for byte;
// damaged and lying ones give bounded results: what can be read honestly,
// false for the rest, or a refusal in plain words. The checks every
// virtual disk answers to are in media_vdisk_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/host/media/vmdk.h"
#include "platform/media/media_support.h"
#include "platform/media/vdisk_layout.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::fixture_bytes;
using mediatest::fixture_medium;
using mediatest::get_le;
using mediatest::pieces;
using mediatest::put_le;
using mediatest::reads_as;
using mediatest::vmdk_gd_entry;
using mediatest::vmdk_grain_at;
using mediatest::vmdk_gt_entry;

constexpr uint64_t kGrain = 65536;  // qemu-img's grains of 128 sectors

std::unique_ptr<Medium> open_bytes(std::string bytes, std::string* why) {
  return open_vmdk(make_memory_medium(std::move(bytes)), why);
}

// The stream-optimised file as a writer that streams it lays it out: the
// header's directory offset says "at the end", and a footer (its marker, a
// copy of the header, the end-of-stream marker) ends the file.
std::string with_footer(std::string v, uint64_t footer_gd) {
  std::string header = v.substr(0, 512);
  put_le(header, 0x38, footer_gd, 8);
  put_le(v, 0x38, ~uint64_t{0}, 8);
  std::string marker(512, '\0');
  put_le(marker, 0, 1, 8);
  put_le(marker, 12, 3, 4);
  return v + marker + header + std::string(512, '\0');
}

TEST(MediaVmdk, AStreamWithItsHeaderInTheFooterReadsTheSame) {
  const std::string& v = fixture_bytes("vmdk_fd_stream.vmdk");
  std::string why;
  auto disk = open_bytes(with_footer(v, get_le(v, 0x38, 8)), &why);
  ASSERT_TRUE(disk) << why;
  const std::string& raw = fixture_bytes("vdisk_fd.raw");
  EXPECT_EQ(compare(*disk, raw, kGrain), (Comparison{pieces(raw.size(), kGrain), 0, 0}));
}

TEST(MediaVmdk, ZeroedAndNeverWrittenGrainsReadAsZeros) {
  std::string why;
  auto disk = open_vmdk(fixture_medium("vmdk_zeroed.vmdk"), &why);
  ASSERT_TRUE(disk) << why;
  ASSERT_EQ(disk->length(), 1u << 20);
  EXPECT_TRUE(reads_as(*disk, 0, kGrain, 0x55));
  EXPECT_TRUE(reads_as(*disk, kGrain, (1u << 20) - kGrain, 0));
  // Grains 1 and 3 are zeroed (entry 1), grain 2 never written (entry 0).
  const std::string& v = fixture_bytes("vmdk_zeroed.vmdk");
  EXPECT_EQ(get_le(v, vmdk_gt_entry(v, 1), 4), 1u);
  EXPECT_EQ(get_le(v, vmdk_gt_entry(v, 2), 4), 0u);
  EXPECT_EQ(get_le(v, vmdk_gt_entry(v, 3), 4), 1u);
}

TEST(MediaVmdk, DisksThatNeedOtherFilesAreRefused) {
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"vmdk_flat.vmdk", "a VMDK whose data is in other files"},
      {"vmdk_delta.vmdk", "a VMDK that needs its parent disk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = fixture_medium(c.name);
    ASSERT_TRUE(file);
    EXPECT_TRUE(is_vmdk(*file));
    std::string why;
    EXPECT_FALSE(open_vmdk(std::move(file), &why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(MediaVmdk, ShortFilesAreNotVmdk) {
  for (const std::string bytes : {"", "KDM", "KDMV", "# Disk Descriptor"}) {
    SCOPED_TRACE(bytes);
    auto m = make_memory_medium(bytes);
    std::string why;
    EXPECT_FALSE(is_vmdk(*m) && bytes.size() < 21);
    EXPECT_FALSE(open_vmdk(std::move(m), &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(MediaVmdk, HeadersThatCannotBeReadAreRefused) {
  const std::string& v = fixture_bytes("vmdk_fd_sparse.vmdk");
  const struct {
    const char* name;
    uint64_t offset;
    uint64_t value;
    int width;
    const char* why;
  } cases[] = {
      {"version 0", 0x04, 0, 4, "a VMDK of a version this program does not know"},
      {"version 4", 0x04, 4, 4, "a VMDK of a version this program does not know"},
      {"compression 2", 0x4D, 2, 2, "a VMDK compressed in a way this program does not know"},
      {"grains of no size", 0x14, 0, 8, "a damaged VMDK header"},
      {"grains of 4 MB", 0x14, 8192, 8, "a damaged VMDK header"},
      {"grains of 2^63 sectors", 0x14, uint64_t{1} << 63, 8, "a damaged VMDK header"},
      {"tables of no entries", 0x2C, 0, 4, "a damaged VMDK header"},
      {"tables of 2^32 - 1 entries", 0x2C, 0xFFFFFFFF, 4, "a damaged VMDK header"},
      {"a capacity beyond 2^64 bytes", 0x0C, uint64_t{1} << 60, 8, "a damaged VMDK header"},
      {"its directory at the end, no footer", 0x38, ~uint64_t{0}, 8,
       "a stream-optimised VMDK without its footer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = v;
    put_le(bad, c.offset, c.value, c.width);
    std::string why;
    EXPECT_FALSE(open_bytes(bad, &why));
    EXPECT_EQ(why, c.why);
  }
  // A footer whose header again says the directory is at the end.
  std::string why;
  const std::string& s = fixture_bytes("vmdk_fd_stream.vmdk");
  EXPECT_FALSE(open_bytes(with_footer(s, ~uint64_t{0}), &why));
  EXPECT_EQ(why, "a damaged VMDK header");
}

TEST(MediaVmdk, TwoTerabytesClaimedInFourKilobytesReadNothing) {
  std::string v = fixture_bytes("vmdk_fd_sparse.vmdk").substr(0, 4096);
  put_le(v, 0x0C, uint64_t{1} << 32, 8);  // 2^32 sectors
  std::string why;
  auto disk = open_bytes(v, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), uint64_t{1} << 41);
  char b[512];
  for (uint64_t at : {uint64_t{0}, uint64_t{1} << 40, (uint64_t{1} << 41) - 512})
    EXPECT_FALSE(disk->read(at, b, sizeof b)) << at;
  EXPECT_FALSE(disk->read(uint64_t{1} << 41, b, 1)) << "past the end";
}

TEST(MediaVmdk, TwoTerabytesClaimedReadTheGrainsTheFileHolds) {
  // The directory the disk would need is far longer than the file: only
  // what the file holds is taken, and the real grains still read.
  std::string v = fixture_bytes("vmdk_fd_sparse.vmdk");
  put_le(v, 0x0C, uint64_t{1} << 32, 8);
  std::string why;
  auto disk = open_bytes(v, &why);
  ASSERT_TRUE(disk) << why;
  const std::string& raw = fixture_bytes("vdisk_fd.raw");
  std::vector<char> buf(raw.size());
  ASSERT_TRUE(disk->read(0, buf.data(), buf.size()));
  EXPECT_EQ(raw.compare(0, raw.size(), buf.data(), buf.size()), 0);
  char b[512];
  EXPECT_FALSE(disk->read(uint64_t{1} << 40, b, sizeof b)) << "beyond the directory's bytes";
}

TEST(MediaVmdk, AGrainOrTablePastTheEndFailsOnlyTheReadsThatTouchIt) {
  const std::string& raw = fixture_bytes("vdisk_fd.raw");
  const uint64_t all = pieces(raw.size(), kGrain);
  for (const char* name : {"vmdk_fd_sparse.vmdk", "vmdk_fd_stream.vmdk"}) {
    SCOPED_TRACE(name);
    const std::string& v = fixture_bytes(name);
    std::string why;

    std::string grain = v;
    put_le(grain, vmdk_gt_entry(v, 3), 0xFFFFFFF0, 4);
    auto disk = open_bytes(grain, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, kGrain), (Comparison{all - 1, 1, 0}));
    char b[2];
    EXPECT_FALSE(disk->read(4 * kGrain - 1, b, 2)) << "a read that only starts before it";

    std::string table = v;
    put_le(table, vmdk_gd_entry(v), 0xFFFFFFF0, 4);
    disk = open_bytes(table, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, kGrain), (Comparison{0, all, 0}));

    std::string directory = v;
    put_le(directory, 0x38, 0xFFFFFFF0, 8);
    disk = open_bytes(directory, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, kGrain), (Comparison{0, all, 0}));
  }
}

TEST(MediaVmdk, TablesPointingAtThemselvesStayBounded) {
  const std::string& raw = fixture_bytes("vdisk_fd.raw");
  const uint64_t all = pieces(raw.size(), kGrain);
  for (const char* name : {"vmdk_fd_sparse.vmdk", "vmdk_fd_stream.vmdk"}) {
    SCOPED_TRACE(name);
    const std::string& v = fixture_bytes(name);
    const struct {
      const char* what;
      uint64_t offset;
      uint64_t value;
    } cases[] = {
        {"the directory's table is the directory", vmdk_gd_entry(v), get_le(v, 0x38, 8)},
        {"grain 0 is its own table", vmdk_gt_entry(v, 0), get_le(v, vmdk_gd_entry(v), 4)},
        {"grain 0 is the header", vmdk_gt_entry(v, 0), 2},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      std::string bad = v;
      put_le(bad, c.offset, c.value, 4);
      std::string why;
      auto disk = open_bytes(bad, &why);
      ASSERT_TRUE(disk) << why;
      const Comparison got = compare(*disk, raw, kGrain);
      EXPECT_EQ(got.same + got.unreadable + got.different, all);
    }
  }
}

TEST(MediaVmdk, ACompressedGrainThatLiesFailsItsReadsAlone) {
  const std::string& v = fixture_bytes("vmdk_fd_stream.vmdk");
  const std::string& raw = fixture_bytes("vdisk_fd.raw");
  const uint64_t all = pieces(raw.size(), kGrain);
  const uint64_t grain = vmdk_grain_at(v, 0);  // its marker: sector (8 bytes), data size (4)
  const uint64_t size = get_le(v, grain + 8, 4);
  ASSERT_GT(size, 100u);
  const struct {
    const char* what;
    uint64_t offset;
    uint64_t value;
    int width;
  } cases[] = {
      {"its size beyond the file", grain + 8, 0xFFFFFFFF, 4},
      {"its size short of its data", grain + 8, size / 2, 4},
      {"its size 0, a metadata marker", grain + 8, 0, 4},
      {"its data damaged", grain + 12 + size / 2, 0xFFFFFFFFFFFFFFFF, 8},
      {"its stream wanting a preset dictionary", grain + 12, 0xBB78, 2},
      {"its stream without its header", grain + 12, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bad = v;
    put_le(bad, c.offset, c.value, c.width);
    std::string why;
    auto disk = open_bytes(bad, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, kGrain), (Comparison{all - 1, 1, 0}));
  }
}

}  // namespace
}  // namespace disklore::media
