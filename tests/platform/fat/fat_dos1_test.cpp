// DOS 1.x diskettes, which carry no parameter block, told from other data:
// real ones (mformat's images with the block zeroed) are read by their
// media byte, while random data, even beginning its second sector with a
// media byte and two FFh bytes, is no diskette, and neither is a real one
// with any single thing a DOS 1.x diskette always has broken.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"

namespace disklore {
namespace {

using fattest::ImageCopy;
using fattest::slot_offset;
using fattest::write_at;

std::vector<std::string> root_names(DiskSource& src) {
  std::vector<std::string> out;
  auto s = src.list("\\");
  DirEntry e;
  while (s->next(e)) out.push_back(e.name);
  return out;
}

// Whether the source reads a disk at all: a label, a root, free space.
bool is_a_disk(DiskSource& src) {
  return src.free_space().has_value() || !root_names(src).empty() || src.label().has_value();
}

struct Size {
  int kib;
  uint8_t media;
  size_t fat_sectors;
};

constexpr Size kSizes[] = {{160, 0xFE, 1}, {180, 0xFC, 2}, {320, 0xFF, 1}, {360, 0xFD, 2}};

TEST(FatDos1, RealDiskettesOfEachSizeAreRead) {
  for (const Size& z : kSizes) {
    const std::string name = "dos1-" + std::to_string(z.kib) + ".img";
    auto src = make_fat_source(fattest::fixture(name));
    EXPECT_EQ(root_names(*src), (std::vector<std::string>{"README.DOC", "COMMAND.COM", "SUB"}))
        << name;
    ASSERT_TRUE(src->free_space()) << name;
    EXPECT_EQ(src->free_space()->bytes_per_sector, 512u) << name;
  }
}

// Random bytes of a diskette's size whose second sector begins with the
// media byte and two FFh bytes; with `fats_agree` the first FAT also
// copied over the second, so that only the root directory tells.
std::string random_diskette(const std::string& folder, const Size& z, uint32_t seed,
                            bool fats_agree) {
  std::mt19937 gen(seed);
  std::vector<char> b(size_t(z.kib) * 1024);
  for (char& c : b) c = static_cast<char>(gen() & 0xFF);
  b[512] = static_cast<char>(z.media);
  b[513] = b[514] = static_cast<char>(0xFF);
  const size_t fat = z.fat_sectors * 512;
  if (fats_agree)
    std::copy(b.begin() + 512, b.begin() + 512 + long(fat), b.begin() + 512 + long(fat));
  const std::string path = folder + "/random-" + std::to_string(z.kib) + "-" +
                           std::to_string(seed) + (fats_agree ? "-agree" : "") + ".img";
  std::ofstream(path, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
  return path;
}

TEST(FatDos1, RandomDataOfEachDiskettesSizeIsNoDiskette) {
  const ImageCopy scratch("dos1-160.img");  // only its folder is used
  for (const Size& z : kSizes)
    for (const uint32_t seed : {1u, 2u, 3u, 1983u, 20250401u})
      for (const bool agree : {false, true}) {
        auto src = make_fat_source(random_diskette(scratch.folder(), z, seed, agree));
        EXPECT_FALSE(is_a_disk(*src))
            << z.kib << "K, seed " << seed << (agree ? ", FATs agree" : "");
      }
}

// One thing a real 360K DOS 1.x diskette has, broken: where, and the bytes
// written there (at a root slot found by its name when `slot` is set).
struct Broken {
  const char* name;
  const char* slot;  // 11 bytes, or null for an offset in the image
  uint64_t offset;   // in the slot, or in the image
  std::vector<uint8_t> bytes;
  bool still_a_disk = false;
};

void PrintTo(const Broken& c, std::ostream* os) {
  *os << c.name;
}

class FatDos1Broken : public testing::TestWithParam<Broken> {};

TEST_P(FatDos1Broken, IsNoDiskette) {
  const Broken& c = GetParam();
  const ImageCopy img("dos1-360.img");
  const uint64_t at = c.slot ? slot_offset(img.path(), c.slot) + c.offset : c.offset;
  write_at(img.path(), at, c.bytes.data(), c.bytes.size());
  auto src = make_fat_source(img.path());
  EXPECT_EQ(is_a_disk(*src), c.still_a_disk);
}

// The 360K layout: FATs at 512 and 1536, each 1024 bytes; the root at 2560.
INSTANTIATE_TEST_SUITE_P(
    Cases, FatDos1Broken,
    testing::Values(
        Broken{"media_byte_of_no_layout", nullptr, 512, {0xF9}},
        Broken{"no_ffh_after_media_byte", nullptr, 514, {0x00}},
        Broken{"fat_copies_disagree", nullptr, 1536 + 10, {0x5A}},
        Broken{"name_with_a_star", "README  DOC", 2, {'*'}},
        Broken{"name_with_a_control_byte", "README  DOC", 0, {0x01}},
        Broken{"blank_inside_a_name", "README  DOC", 2, {' '}},
        Broken{"extension_with_a_dot", "COMMAND COM", 9, {'.'}},
        Broken{"impossible_attribute_bit", "COMMAND COM", 0x0B, {0x40}},
        Broken{"start_cluster_past_the_disk", "README  DOC", 0x1A, {0x64, 0x01}},
        Broken{"start_cluster_1", "SUB        ", 0x1A, {0x01, 0x00}},
        // What DOS 1.x diskettes may hold: a deleted slot keeps any bytes,
        // and nothing after the first never-used slot is looked at.
        Broken{"deleted_slot_with_any_bytes", "README  DOC", 0, {0xE5, 0x01, '*', 0xFF}, true},
        Broken{"bytes_after_the_last_slot", nullptr, 2560 + 5 * 32, {0x01, 0xC0, 0xFF}, true}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(FatDos1, ADisketteCutAfterItsRootIsStillRead) {
  // The FATs and the root whole, and a few clusters after them.
  const ImageCopy img("dos1-360.img");
  std::filesystem::resize_file(img.path(), 2560 + 112 * 32 + 4 * 1024);
  EXPECT_EQ(root_names(*make_fat_source(img.path())),
            (std::vector<std::string>{"README.DOC", "COMMAND.COM", "SUB"}));
}

}  // namespace
}  // namespace disklore
