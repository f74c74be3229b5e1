// qcow2 disks made by qemu-img from raw images read back byte for byte;
// damaged and lying ones give bounded results: what can be read honestly,
// false for the rest, or a refusal in plain words. The checks every
// virtual disk answers to are in media_vdisk_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/host/media/inflating_blocks.h"
#include "platform/host/media/qcow2.h"
#include "platform/media/media_support.h"
#include "platform/media/vdisk_layout.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::fixture_bytes;
using mediatest::fixture_medium;
using mediatest::get_be;
using mediatest::kQcow2OffsetMask;
using mediatest::pieces;
using mediatest::put_be;
using mediatest::qcow2_l1_entry;
using mediatest::qcow2_l2_entry;
using mediatest::reads_as;

constexpr uint64_t kCluster = 65536;  // qemu-img's default
constexpr uint64_t kCompressed = 1ull << 62;

std::unique_ptr<Medium> open_bytes(std::string bytes, std::string* why) {
  return open_qcow2(make_memory_medium(std::move(bytes)), why);
}

TEST(MediaQcow2, ZeroAndNeverWrittenClustersReadAsZeros) {
  std::string why;
  auto disk = open_qcow2(fixture_medium("qcow2_zero.qcow2"), &why);
  ASSERT_TRUE(disk) << why;
  ASSERT_EQ(disk->length(), 1u << 20);
  EXPECT_TRUE(reads_as(*disk, 0, kCluster, 0x55));
  EXPECT_TRUE(reads_as(*disk, kCluster, (1u << 20) - kCluster, 0));
  // Cluster 1 keeps its 55h bytes in the file, flagged as zeros; cluster 3
  // is flagged with no place in the file.
  const std::string& q = fixture_bytes("qcow2_zero.qcow2");
  const uint64_t one = get_be(q, qcow2_l2_entry(q, 1), 8);
  ASSERT_EQ(one & 1, 1u);
  EXPECT_EQ(static_cast<uint8_t>(q.at(one & kQcow2OffsetMask)), 0x55);
  EXPECT_EQ(get_be(q, qcow2_l2_entry(q, 3), 8), 1u);
}

TEST(MediaQcow2, SubclustersReadByTheirOwnBits) {
  std::string why;
  auto disk = open_qcow2(fixture_medium("qcow2_zero_x.qcow2"), &why);
  ASSERT_TRUE(disk) << why;
  const struct {
    uint64_t from, to;
    uint8_t fill;
  } spans[] = {
      {0, 2048, 0x55},     {2048, 4096, 0},        {4096, 131072, 0x55},
      {131072, 204800, 0}, {204800, 206848, 0x66}, {206848, 1u << 20, 0},
  };
  for (const auto& s : spans) EXPECT_TRUE(reads_as(*disk, s.from, s.to - s.from, s.fill)) << s.from;
  // The zeroed subcluster keeps its 55h bytes in the file.
  const std::string& q = fixture_bytes("qcow2_zero_x.qcow2");
  const uint64_t host = get_be(q, qcow2_l2_entry(q, 0), 8) & kQcow2OffsetMask;
  EXPECT_EQ(static_cast<uint8_t>(q.at(host + 2048)), 0x55);
  EXPECT_EQ(get_be(q, qcow2_l2_entry(q, 0) + 8, 8), 0x2FFFFFFFDu);
}

TEST(MediaQcow2, ImagesThatNeedMoreThanTheFileAreRefused) {
  const struct {
    const char* name;
    const char* why;
  } cases[] = {
      {"qcow2_top.qcow2", "a qcow2 image that needs its backing file"},
      {"qcow2_ext.qcow2", "a qcow2 image whose data is in another file"},
      {"qcow2_zstd.qcow2", "a qcow2 image compressed with zstd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = fixture_medium(c.name);
    ASSERT_TRUE(file);
    EXPECT_TRUE(is_qcow2(*file));
    std::string why;
    EXPECT_FALSE(open_qcow2(std::move(file), &why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(MediaQcow2, AFileCutInsideItsMagicIsNoQcow2) {
  std::string why;
  EXPECT_FALSE(open_bytes("QFI", &why));
  EXPECT_EQ(why, "not a qcow2 image");
}

TEST(MediaQcow2, HeadersThatCannotBeReadAreRefused) {
  const std::string& q = fixture_bytes("qcow2_hd.qcow2");
  const struct {
    const char* name;
    uint64_t offset;
    uint64_t value;
    int width;
    const char* why;
  } cases[] = {
      {"version 1", 0x04, 1, 4, "a qcow2 image of a version this program does not know"},
      {"version 4", 0x04, 4, 4, "a qcow2 image of a version this program does not know"},
      {"clusters of 256 bytes", 0x14, 8, 4, "a damaged qcow2 header"},
      {"clusters of 4 MB", 0x14, 22, 4, "a damaged qcow2 header"},
      {"clusters of 2^32 - 1 bits", 0x14, 0xFFFFFFFF, 4, "a damaged qcow2 header"},
      {"a header of 100 bytes", 0x64, 100, 4, "a damaged qcow2 header"},
      {"an unknown feature", 0x48, 1u << 5, 8,
       "a qcow2 image that uses features this program does not know"},
      {"the highest feature", 0x48, 1ull << 63, 8,
       "a qcow2 image that uses features this program does not know"},
      {"the old encryption", 0x20, 1, 4, "an encrypted qcow2 image"},
      {"encryption with a key header", 0x20, 2, 4, "an encrypted qcow2 image"},
      {"a backing file named", 0x08, 0x1000, 8, "a qcow2 image that needs its backing file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = q;
    put_be(bad, c.offset, c.value, c.width);
    std::string why;
    EXPECT_FALSE(open_bytes(bad, &why));
    EXPECT_EQ(why, c.why);
  }
  // Extended entries need 32 subclusters of at least a sector.
  std::string x = fixture_bytes("qcow2_hd_x.qcow2");
  put_be(x, 0x14, 13, 4);
  std::string why;
  EXPECT_FALSE(open_bytes(x, &why));
  EXPECT_EQ(why, "a damaged qcow2 header");
}

TEST(MediaQcow2, ADirtyOrCorruptFlagStillReads) {
  // Both speak of the reference counts, which reading never uses.
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  for (uint64_t flag : {uint64_t{1}, uint64_t{2}}) {
    std::string q = fixture_bytes("qcow2_hd.qcow2");
    put_be(q, 0x48, flag, 8);
    std::string why;
    auto disk = open_bytes(q, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, kCluster).same, pieces(raw.size(), kCluster));
  }
}

TEST(MediaQcow2, TwoTerabytesClaimedInFourKilobytesReadNothing) {
  std::string q = fixture_bytes("qcow2_hd_512.qcow2").substr(0, 4096);
  put_be(q, 0x18, uint64_t{1} << 41, 8);
  put_be(q, 0x24, 0xFFFFFFFF, 4);  // and an L1 table to match, past the end
  std::string why;
  auto disk = open_bytes(q, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), uint64_t{1} << 41);
  char b[512];
  for (uint64_t at : {uint64_t{1} << 30, uint64_t{1} << 40, (uint64_t{1} << 41) - 512})
    EXPECT_FALSE(disk->read(at, b, sizeof b)) << at;
  EXPECT_FALSE(disk->read(uint64_t{1} << 41, b, 1)) << "past the end";
}

TEST(MediaQcow2, AnL1TableOfAnySizeReadsOnlyWhatItMaps) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  const uint64_t all = pieces(raw.size(), kCluster);
  std::string q = fixture_bytes("qcow2_hd.qcow2");
  std::string why;
  put_be(q, 0x24, 0xFFFFFFFF, 4);  // far more entries than the disk needs or the file holds
  auto disk = open_bytes(q, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(compare(*disk, raw, kCluster), (Comparison{all, 0, 0}));
  put_be(q, 0x24, 0, 4);  // none: the disk is mapped nowhere
  disk = open_bytes(q, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(compare(*disk, raw, kCluster), (Comparison{0, all, 0}));
  put_be(q, 0x24, 1, 4);
  put_be(q, 0x28, q.size() - 4, 8);  // its one entry cut by the file's end
  disk = open_bytes(q, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(compare(*disk, raw, kCluster), (Comparison{0, all, 0}));
}

TEST(MediaQcow2, ATableOrClusterPastTheEndFailsOnlyTheReadsThatTouchIt) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  constexpr uint64_t kWhole = 32u << 20;
  const struct {
    const char* what;
    const char* name;
    uint64_t piece;     // the span the patched entry (the first) maps
    bool l1;            // an L1 entry, else an L2 one
    uint64_t value;     // 0: the real offset moved by a sector, askew
    uint64_t straddle;  // a read of 2 bytes from here touches it and what follows
  } cases[] = {
      {"an L2 table past the end", "qcow2_hd_512.qcow2", 32768, true, 0x00FFFFFFFFFFFE00, 32767},
      {"an L2 table askew", "qcow2_hd.qcow2", kWhole, true, 0, 0},
      {"a cluster past the end", "qcow2_hd.qcow2", kCluster, false, 0x00FFFFFFFFFF0000,
       kCluster - 1},
      {"a cluster askew", "qcow2_hd.qcow2", kCluster, false, 0, kCluster - 1},
      // Its first two subclusters are written, the rest read as zeros.
      {"a cluster past the end, extended", "qcow2_hd_x.qcow2", kCluster, false, 0x00FFFFFFFFFF0000,
       4095},
      {"a compressed cluster past the end", "qcow2_hd_c.qcow2", kCluster, false,
       kCompressed | 0x00FFFFFFFFFF0000, kCluster - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string q = fixture_bytes(c.name);
    const uint64_t at = c.l1 ? qcow2_l1_entry(q, 0) : qcow2_l2_entry(q, 0);
    put_be(q, at, c.value ? c.value : get_be(q, at, 8) + 512, 8);
    std::string why;
    auto disk = open_bytes(q, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, c.piece), (Comparison{pieces(raw.size(), c.piece) - 1, 1, 0}));
    char b[2];
    EXPECT_FALSE(disk->read(c.straddle, b, 2));
    EXPECT_TRUE(disk->read(c.piece, b, 2) || c.piece == kWhole) << "the span after it";
  }
}

TEST(MediaQcow2, TablesPointingAtThemselvesStayBounded) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  const uint64_t all = pieces(raw.size(), kCluster);
  for (const char* name : {"qcow2_hd.qcow2", "qcow2_hd_c.qcow2", "qcow2_hd_x.qcow2"}) {
    const std::string& good = fixture_bytes(name);
    const uint64_t l1 = qcow2_l1_entry(good, 0);
    const uint64_t l2 = qcow2_l2_entry(good, 0);
    const struct {
      const char* what;
      uint64_t offset;
      uint64_t value;
    } cases[] = {
        {"the L2 table is the L1 table", l1, get_be(good, 0x28, 8)},
        {"cluster 0 is its own L2 table", l2, l2},
        {"cluster 0 is the header", l2, 0x8000000000000000},
        {"cluster 0 compressed in the header", l2, kCompressed | 0},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + ": " + c.what);
      std::string q = good;
      put_be(q, c.offset, c.value, 8);
      std::string why;
      auto disk = open_bytes(q, &why);
      ASSERT_TRUE(disk) << why;
      const Comparison got = compare(*disk, raw, kCluster);
      EXPECT_EQ(got.same + got.unreadable + got.different, all);
    }
  }
}

TEST(MediaQcow2, ACompressedClusterThatLiesFailsItsReadsAlone) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  const uint64_t all = pieces(raw.size(), kCluster);
  const std::string& good = fixture_bytes("qcow2_hd_c.qcow2");
  // The first cluster whose compressed data spans several sectors.
  const uint64_t shift = 62 - (16 - 8);
  uint64_t at = qcow2_l2_entry(good, 0);
  while (!(get_be(good, at, 8) & kCompressed) || ((get_be(good, at, 8) >> shift) & 0xFF) < 2)
    at += 8;
  const uint64_t entry = get_be(good, at, 8);
  const struct {
    const char* what;
    uint64_t value;
    Comparison expected;
  } cases[] = {
      // More sectors than its data: the stream ends first, and the rest is
      // not needed (nor in the file).
      {"its size all sectors", entry | (uint64_t{0xFF} << shift), {all, 0, 0}},
      {"its size one sector", entry & ~(uint64_t{0xFF} << shift), {all - 1, 1, 0}},
      {"its data past the file",
       (entry & ~((uint64_t{1} << shift) - 1)) | good.size(),
       {all - 1, 1, 0}},
      {"its data a sector late", entry + 512, {all - 1, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string q = good;
    put_be(q, at, c.value, 8);
    std::string why;
    auto disk = open_bytes(q, &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw, kCluster), c.expected);
  }
}

}  // namespace
}  // namespace disklore::media

namespace disklore::media {
namespace {

// The offsets of the guest clusters the image keeps compressed.
std::vector<uint64_t> compressed_clusters(const std::string& q, uint64_t disk_bytes) {
  std::vector<uint64_t> out;
  for (uint64_t i = 0; i < disk_bytes / kCluster; ++i)
    if (get_be(q, qcow2_l2_entry(q, i), 8) & kCompressed) out.push_back(i * kCluster);
  return out;
}

// A compressed cluster is inflated only as far as the reads need, its
// stream kept to go on with: reads that go back and forth inside a
// cluster, and from cluster to cluster, more of them than are kept at
// once, read every byte as the raw disk has it.
TEST(MediaQcow2, ReadsBackAndForthInsideCompressedClustersReadTheirBytes) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  const std::string& q = fixture_bytes("qcow2_hd_c.qcow2");
  const std::vector<uint64_t> clusters = compressed_clusters(q, raw.size());
  ASSERT_GE(clusters.size(), 5u);
  std::string why;
  auto disk = open_bytes(q, &why);
  ASSERT_TRUE(disk) << why;
  // Within a cluster: the middle, its start, its end, past the middle,
  // the start again, one byte, across the middle.
  const struct {
    uint64_t at;
    size_t n;
  } within[] = {{30000, 600}, {0, 512},   {kCluster - 512, 512}, {40000, 9000},
                {100, 4000},  {65535, 1}, {32000, 2000}};
  // Rounds of 1, 3 and all the clusters in turn, every cluster given one
  // read of the list in each pass, so that a cluster is left and come back
  // to.
  for (size_t group : {size_t{1}, size_t{3}, clusters.size()}) {
    SCOPED_TRACE(group);
    for (const auto& w : within) {
      for (size_t c = 0; c < group; ++c) {
        const uint64_t at = clusters[c] + w.at;
        std::string got(w.n, '\0');
        ASSERT_TRUE(disk->read(at, got.data(), w.n)) << at;
        EXPECT_EQ(got, raw.substr(at, w.n)) << at;
      }
    }
  }
}

// Fewer clusters kept than are read in turn: each one given up is
// inflated again from its start when it is come back to.
TEST(MediaQcow2, CompressedClustersGivenUpAreInflatedAgain) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  const std::string& q = fixture_bytes("qcow2_hd_c.qcow2");
  const std::vector<uint64_t> clusters = compressed_clusters(q, raw.size());
  ASSERT_GE(clusters.size(), 3u);
  auto file = make_memory_medium(q);
  for (size_t budget : {size_t{0}, size_t{2} * (2 * kCluster + (32u << 10))}) {
    SCOPED_TRACE(budget);
    InflatingBlocks blocks(kCluster, budget);
    for (uint64_t within : {uint64_t{20000}, uint64_t{0}, kCluster - 4096, uint64_t{8192}}) {
      for (uint64_t c : clusters) {
        const uint64_t e = get_be(q, qcow2_l2_entry(q, c / kCluster), 8);
        const uint64_t from = e & ((uint64_t{1} << 54) - 1);
        const uint64_t size = (((e >> 54) & 0xFF) + 1) * 512 - (from & 511);
        std::string got(4096, '\0');
        ASSERT_TRUE(blocks.read(*file, from, size, within, reinterpret_cast<uint8_t*>(got.data()),
                                got.size()));
        EXPECT_EQ(got, raw.substr(c + within, got.size())) << c << " " << within;
      }
    }
  }
}

// A compressed cluster whose data is cut short reads as far as its stream
// went: its first sector, not its last.
TEST(MediaQcow2, ACompressedClusterCutShortReadsUpToTheCut) {
  const std::string& raw = fixture_bytes("vdisk_hd.raw");
  std::string q = fixture_bytes("qcow2_hd_c.qcow2");
  const uint64_t shift = 62 - (16 - 8);
  uint64_t slot = 0;
  for (;; ++slot) {
    ASSERT_LT(slot, raw.size() / kCluster);
    const uint64_t e = get_be(q, qcow2_l2_entry(q, slot), 8);
    // Data over several sectors, for a cluster whose start is not all zeros.
    if ((e & kCompressed) && ((e >> shift) & 0xFF) >= 2 &&
        raw.substr(slot * kCluster, 512) != std::string(512, '\0'))
      break;
  }
  const uint64_t at = qcow2_l2_entry(q, slot);
  put_be(q, at, get_be(q, at, 8) & ~(uint64_t{0xFF} << shift), 8);  // one sector of its data
  std::string why;
  auto disk = open_bytes(q, &why);
  ASSERT_TRUE(disk) << why;
  std::string got(512, '\0');
  ASSERT_TRUE(disk->read(slot * kCluster, got.data(), got.size()));
  EXPECT_EQ(got, raw.substr(slot * kCluster, 512));
  EXPECT_FALSE(disk->read(slot * kCluster + kCluster - 512, got.data(), got.size()));
  EXPECT_FALSE(disk->read(slot * kCluster, got.data(), got.size() - 1 + kCluster / 2));
}

}  // namespace
}  // namespace disklore::media
