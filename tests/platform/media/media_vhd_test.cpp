// What only a VHD disk shows, damaged or lying: its own refusals and
// its own tables patched. The checks every virtual disk answers to are in
// media_vdisk_test.cpp.
#include "platform/host/media/vhd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/medium.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::fixture_bytes;
using mediatest::put_be;

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kBlock = 2 * kMiB;

// Where qemu-img put the parts of hd-dynamic.vhd: its footer's copy, the
// dynamic header, the table, then blocks 0, 1 and 2 (the rest unwritten),
// then the footer.
constexpr size_t kHeaderAt = 512;
constexpr size_t kTableAt = 1536;

// Makes the checksum of the footer or header at `at` right again.
void seal(std::string& s, size_t at, size_t n, size_t checksum_at) {
  put_be(s, at + checksum_at, 0, 4);
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<uint8_t>(s[at + i]);
  put_be(s, at + checksum_at, ~sum, 4);
}
void seal_footers(std::string& s) {
  seal(s, s.size() - 512, 512, 0x40);
  if (s.compare(0, 8, "conectix") == 0) seal(s, 0, 512, 0x40);
}
void seal_header(std::string& s) {
  seal(s, kHeaderAt, 1024, 0x24);
}

std::unique_ptr<Medium> open_bytes(std::string bytes, std::string* why) {
  return open_vhd(make_memory_medium(std::move(bytes)), why);
}

struct Refusal {
  const char* name;
  const char* fixture;
  std::function<void(std::string&)> patch;
  const char* why;
};

TEST(Vhd, RefusesWhatItCannotReadAndSaysWhy) {
  const Refusal cases[] = {
      {"differencing", "vhd/differencing.vhd", [](std::string&) {},
       "a differencing VHD needs its parent disk"},
      {"a raw disk", "vhd/hd.img", [](std::string&) {}, "the VHD footer is damaged"},
      {"fixed, checksum wrong", "vhd/fd-fixed.vhd",
       [](std::string& s) { s[s.size() - 512 + 0x30] ^= 1; }, "the VHD footer is damaged"},
      {"fixed, footer cut", "vhd/fd-fixed.vhd", [](std::string& s) { s.pop_back(); },
       "the VHD footer is damaged"},
      {"dynamic, both footers' checksums wrong", "vhd/hd-dynamic.vhd",
       [](std::string& s) {
         s[0x30] ^= 1;
         s[s.size() - 512 + 0x30] ^= 1;
       },
       "the VHD footer is damaged"},
      {"unknown disk type", "vhd/hd-dynamic.vhd",
       [](std::string& s) {
         put_be(s, 0x3C, 5, 4);
         put_be(s, s.size() - 512 + 0x3C, 5, 4);
         seal_footers(s);
       },
       "an unknown kind of VHD"},
      {"header cookie", "vhd/hd-dynamic.vhd",
       [](std::string& s) {
         s[kHeaderAt] = 'X';
         seal_header(s);
       },
       "the VHD's block table header is damaged"},
      {"header checksum wrong", "vhd/hd-dynamic.vhd",
       [](std::string& s) { s[kHeaderAt + 0x1C] ^= 1; }, "the VHD's block table header is damaged"},
      {"header past the end", "vhd/hd-dynamic.vhd",
       [](std::string& s) {
         put_be(s, 0x10, s.size() - 512, 8);
         put_be(s, s.size() - 512 + 0x10, s.size() - 512, 8);
         seal_footers(s);
       },
       "the VHD's block table header is damaged"},
      {"block size 3 MiB", "vhd/hd-dynamic.vhd",
       [](std::string& s) {
         put_be(s, kHeaderAt + 0x20, 3 << 20, 4);
         seal_header(s);
       },
       "the VHD's block size is damaged"},
      {"block size 256", "vhd/hd-dynamic.vhd",
       [](std::string& s) {
         put_be(s, kHeaderAt + 0x20, 256, 4);
         seal_header(s);
       },
       "the VHD's block size is damaged"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = fixture_bytes(c.fixture);
    ASSERT_FALSE(bytes.empty());
    c.patch(bytes);
    std::string why;
    EXPECT_FALSE(open_bytes(bytes, &why));
    EXPECT_EQ(why, c.why);
  }
  auto cut = make_memory_medium(fixture_bytes("vhd/fd-fixed.vhd").substr(0, 1497600 - 1));
  EXPECT_FALSE(is_vhd(*cut)) << "a fixed disk's footer is only at its end";
}

TEST(Vhd, ADynamicDiskWhoseEndFooterIsLostOpensByTheCopyAtItsStart) {
  const std::string whole = fixture_bytes("vhd/hd-dynamic.vhd");
  const std::string tools_raw = fixture_bytes("vhd/hd-dynamic.vhd.raw");
  std::string damaged = whole;
  damaged[damaged.size() - 100] ^= 1;
  for (const std::string& bytes :
       {whole.substr(0, whole.size() - 1), whole.substr(0, whole.size() - 512), damaged}) {
    SCOPED_TRACE(bytes.size());
    auto file = make_memory_medium(bytes);
    EXPECT_TRUE(is_vhd(*file));
    std::string why;
    auto disk = open_vhd(std::move(file), &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(disk->length(), tools_raw.size());
    auto t = compare(*disk, tools_raw, 65536);
    EXPECT_EQ(t.unreadable, 0u) << "the blocks end before the footer";
    EXPECT_EQ(t.different, 0u);
  }
}

TEST(Vhd, AHostileTableFailsOnlyTheReadsItSpoils) {
  const std::string whole = fixture_bytes("vhd/hd-dynamic.vhd");
  const std::string tools_raw = fixture_bytes("vhd/hd-dynamic.vhd.raw");
  std::string why;
  std::vector<char> buf(kBlock);

  std::string past = whole;
  put_be(past, kHeaderAt + 0x10, past.size(), 8);
  seal_header(past);
  auto disk = open_bytes(past, &why);
  ASSERT_TRUE(disk) << why;
  auto t = compare(*disk, tools_raw, kBlock);
  EXPECT_EQ(t.same, 0u) << "a table past the end leaves no block to read";
  EXPECT_EQ(t.unreadable, 17u);

  std::string block1_gone = whole;
  put_be(block1_gone, kTableAt + 4, 0x7FFFFFFF, 4);
  disk = open_bytes(block1_gone, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_TRUE(disk->read(0, buf.data(), kBlock));
  EXPECT_FALSE(disk->read(kBlock - 512, buf.data(), 1024)) << "touches block 1";
  EXPECT_TRUE(disk->read(2 * kBlock, buf.data(), kBlock));
  EXPECT_EQ(std::string(buf.data(), kBlock), tools_raw.substr(2 * kBlock, kBlock));
  t = compare(*disk, tools_raw, 4096);
  EXPECT_EQ(t.different, 0u);
  EXPECT_EQ(t.unreadable, kBlock / 4096);

  std::string huge = whole;
  put_be(huge, kHeaderAt + 0x1C, 0xFFFFFFFF, 4);
  seal_header(huge);
  disk = open_bytes(huge, &why);
  ASSERT_TRUE(disk) << why;
  t = compare(*disk, tools_raw, 65536);
  EXPECT_EQ(t.unreadable, 0u) << "the table is read as far as the disk needs";
  EXPECT_EQ(t.different, 0u);

  std::string one = whole;
  put_be(one, kHeaderAt + 0x1C, 1, 4);
  seal_header(one);
  disk = open_bytes(one, &why);
  ASSERT_TRUE(disk) << why;
  t = compare(*disk, tools_raw, kBlock);
  EXPECT_EQ(t.same, 1u) << "only block 0 is in the table";
  EXPECT_EQ(t.unreadable, 16u);
}

TEST(Vhd, ABlockOfFewSectorsStillHasAWholeSectorOfBitmap) {
  // hd-dynamic.vhd's table read with 1 KB blocks: its entry 0 (sector 4)
  // gives the disk's first KB, from after a bitmap sector; its entry 1
  // gives the first KB of what was block 1.
  std::string small = fixture_bytes("vhd/hd-dynamic.vhd");
  const std::string tools_raw = fixture_bytes("vhd/hd-dynamic.vhd.raw");
  put_be(small, kHeaderAt + 0x20, 1024, 4);
  put_be(small, kHeaderAt + 0x1C, 0xFFFFFFFF, 4);
  seal_header(small);
  std::string why;
  auto disk = open_bytes(small, &why);
  ASSERT_TRUE(disk) << why;
  std::string buf(2048, '\0');
  ASSERT_TRUE(disk->read(0, buf.data(), buf.size()));
  EXPECT_EQ(buf.substr(0, 1024), tools_raw.substr(0, 1024));
  EXPECT_EQ(buf.substr(1024), tools_raw.substr(kBlock, 1024));
}

TEST(Vhd, AHugeClaimedSizeCostsOnlyWhatTheFileHolds) {
  constexpr uint64_t kTwoTB = uint64_t{2} << 40;
  std::vector<char> buf(4096);
  std::string why;

  // A 2560-byte dynamic disk claiming 2 TB and a table of 4G entries.
  std::string dynamic = fixture_bytes("vhd/empty.vhd");
  ASSERT_EQ(dynamic.size(), 2560u);
  put_be(dynamic, 0x30, kTwoTB, 8);
  put_be(dynamic, dynamic.size() - 512 + 0x30, kTwoTB, 8);
  seal_footers(dynamic);
  put_be(dynamic, kHeaderAt + 0x1C, 0xFFFFFFFF, 4);
  seal_header(dynamic);
  auto disk = open_bytes(dynamic, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), kTwoTB);
  ASSERT_TRUE(disk->read(0, buf.data(), buf.size()));
  EXPECT_EQ(std::string(buf.data(), buf.size()), std::string(buf.size(), '\0'));
  EXPECT_FALSE(disk->read(kTwoTB / 2, buf.data(), buf.size()));
  EXPECT_FALSE(disk->read(kTwoTB - 512, buf.data(), 512));

  // A fixed disk of 3.5 KB claiming 2 TB.
  const std::string fd = fixture_bytes("vhd/fd-fixed.vhd");
  std::string fixed = fd.substr(0, 3584) + fd.substr(fd.size() - 512);
  put_be(fixed, fixed.size() - 512 + 0x30, kTwoTB, 8);
  seal_footers(fixed);
  disk = open_bytes(fixed, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), kTwoTB);
  ASSERT_TRUE(disk->read(0, buf.data(), 3584));
  EXPECT_EQ(std::string(buf.data(), 3584), fd.substr(0, 3584));
  EXPECT_FALSE(disk->read(3584, buf.data(), 1)) << "the footer is no part of the disk";
  EXPECT_FALSE(disk->read(3000, buf.data(), 1024));
  EXPECT_FALSE(disk->read(kTwoTB - 1, buf.data(), 1));
}

}  // namespace
}  // namespace disklore::media
