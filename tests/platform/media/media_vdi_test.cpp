// What only a VDI disk shows, damaged or lying: its own refusals and
// its own tables patched. The checks every virtual disk answers to are in
// media_vdisk_test.cpp.
#include "platform/host/media/vdi.h"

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
using mediatest::put_le;

constexpr uint64_t kBlock = 1 << 20;

// Where qemu-img put hd-dynamic.vdi's block map (blocks 0 to 4 written,
// in order).
constexpr size_t kMapAt = 0x200;

std::unique_ptr<Medium> open_bytes(std::string bytes, std::string* why) {
  return open_vdi(make_memory_medium(std::move(bytes)), why);
}

TEST(Vdi, AFileCutInsideItsSignatureIsNoVdi) {
  EXPECT_FALSE(is_vdi(*make_memory_medium(fixture_bytes("vdi/empty.vdi").substr(0, 0x43))));
}

struct Refusal {
  const char* name;
  std::function<void(std::string&)> patch;
  const char* why;
};

TEST(Vdi, RefusesWhatItCannotReadAndSaysWhy) {
  const Refusal cases[] = {
      {"differencing", [](std::string& s) { put_le(s, 0x4C, 4, 4); },
       "a differencing VDI needs its parent disk"},
      {"undo", [](std::string& s) { put_le(s, 0x4C, 3, 4); }, "an undo VDI needs its base disk"},
      {"unknown type", [](std::string& s) { put_le(s, 0x4C, 7, 4); }, "an unknown kind of VDI"},
      {"version 1.0", [](std::string& s) { put_le(s, 0x44, 0x00010000, 4); },
       "an unsupported VDI version"},
      {"signature", [](std::string& s) { s[0x40] = 0; }, "the VDI header is damaged"},
      {"header cut", [](std::string& s) { s.resize(0x187); }, "the VDI header is cut short"},
      {"sector size 4096", [](std::string& s) { put_le(s, 0x168, 4096, 4); },
       "an unsupported VDI block layout"},
      {"block extra", [](std::string& s) { put_le(s, 0x17C, 512, 4); },
       "an unsupported VDI block layout"},
      {"block size 3 MiB", [](std::string& s) { put_le(s, 0x178, 3 << 20, 4); },
       "an unsupported VDI block layout"},
      {"block size 0", [](std::string& s) { put_le(s, 0x178, 0, 4); },
       "an unsupported VDI block layout"},
      {"more allocated than blocks", [](std::string& s) { put_le(s, 0x184, 33, 4); },
       "the VDI header is damaged"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = fixture_bytes("vdi/hd-dynamic.vdi");
    ASSERT_FALSE(bytes.empty());
    c.patch(bytes);
    std::string why;
    EXPECT_FALSE(open_bytes(bytes, &why));
    EXPECT_EQ(why, c.why);
  }
}

TEST(Vdi, AHostileMapFailsOnlyTheReadsItSpoils) {
  const std::string whole = fixture_bytes("vdi/hd-dynamic.vdi");
  const std::string raw = fixture_bytes("vdi/hd.img");
  std::string why;
  std::vector<char> buf(kBlock);

  std::string past = whole;
  put_le(past, 0x154, static_cast<uint32_t>(past.size()), 4);
  auto disk = open_bytes(past, &why);
  ASSERT_TRUE(disk) << why;
  auto t = compare(*disk, raw, kBlock);
  EXPECT_EQ(t.same, 0u) << "a map past the end leaves no block to read";
  EXPECT_EQ(t.unreadable, 32u);

  std::string block1_gone = whole;
  put_le(block1_gone, kMapAt + 4, 0x7FFFFFF0, 4);
  disk = open_bytes(block1_gone, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_TRUE(disk->read(0, buf.data(), kBlock));
  EXPECT_FALSE(disk->read(kBlock - 512, buf.data(), 1024)) << "touches block 1";
  EXPECT_TRUE(disk->read(2 * kBlock, buf.data(), kBlock));
  EXPECT_EQ(std::string(buf.data(), kBlock), raw.substr(2 * kBlock, kBlock));
  t = compare(*disk, raw, 4096);
  EXPECT_EQ(t.different, 0u);
  EXPECT_EQ(t.unreadable, kBlock / 4096);

  std::string zero_block = whole;
  put_le(zero_block, kMapAt, 0xFFFFFFFE, 4);
  disk = open_bytes(zero_block, &why);
  ASSERT_TRUE(disk) << why;
  ASSERT_TRUE(disk->read(0, buf.data(), kBlock));
  EXPECT_EQ(std::string(buf.data(), kBlock), std::string(kBlock, '\0')) << "a zero block";
  EXPECT_TRUE(disk->read(kBlock, buf.data(), kBlock));
  EXPECT_EQ(std::string(buf.data(), kBlock), raw.substr(kBlock, kBlock));

  std::string huge = whole;
  put_le(huge, 0x180, 0xFFFFFFFF, 4);
  disk = open_bytes(huge, &why);
  ASSERT_TRUE(disk) << why;
  t = compare(*disk, raw, 65536);
  EXPECT_EQ(t.unreadable, 0u) << "the map is read as far as the disk needs";
  EXPECT_EQ(t.different, 0u);

  std::string short_map = whole;
  put_le(short_map, 0x180, 3, 4);
  put_le(short_map, 0x184, 3, 4);
  disk = open_bytes(short_map, &why);
  ASSERT_TRUE(disk) << why;
  t = compare(*disk, raw, kBlock);
  EXPECT_EQ(t.same, 3u) << "only blocks 0 to 2 are in the map";
  EXPECT_EQ(t.unreadable, 29u);
}

TEST(Vdi, AHugeClaimedSizeCostsOnlyWhatTheFileHolds) {
  constexpr uint64_t kTwoTB = uint64_t{2} << 40;
  std::string empty = fixture_bytes("vdi/empty.vdi");
  ASSERT_EQ(empty.size(), 1024u);
  // A 1 KB image claiming 2 TB in 4G blocks: the map's entries past the
  // two qemu-img wrote (zeros, to the end of the file) name block 0 of the
  // data, which the file does not hold.
  put_le(empty, 0x170, kTwoTB, 8);
  put_le(empty, 0x180, 0xFFFFFFFF, 4);
  std::string why;
  auto disk = open_bytes(empty, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), kTwoTB);
  std::vector<char> buf(4096);
  ASSERT_TRUE(disk->read(0, buf.data(), buf.size()));
  EXPECT_EQ(std::string(buf.data(), buf.size()), std::string(buf.size(), '\0'));
  EXPECT_TRUE(disk->read(kBlock, buf.data(), buf.size()));
  EXPECT_FALSE(disk->read(2 * kBlock, buf.data(), buf.size()));
  EXPECT_FALSE(disk->read(kTwoTB / 2, buf.data(), buf.size()));
  EXPECT_FALSE(disk->read(kTwoTB - 512, buf.data(), 512));
}

}  // namespace
}  // namespace disklore::media
