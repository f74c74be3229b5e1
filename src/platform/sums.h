#pragma once
// The checksums of a run of bytes (a file, an image) as the platform
// computes them and the catalogue keeps them: CRC32, MD5 and SHA-1, each
// known or not, and an image file's name and size with its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace disklore {

// The three checksums of one run of bytes, each known or not: a file read
// in full has all three, a compressed disk's header may give its SHA-1
// alone.
struct Sums {
  static constexpr uint8_t kCrc32 = 1, kMd5 = 2, kSha1 = 4, kAll = 7;
  uint8_t known = 0;  // the kCrc32, kMd5 and kSha1 bits of those known
  uint32_t crc32 = 0;
  std::array<uint8_t, 16> md5{};
  std::array<uint8_t, 20> sha1{};

  bool has(uint8_t which) const { return (known & which) == which; }
  bool any() const { return known != 0; }
  friend bool operator==(const Sums&, const Sums&) = default;
};

enum class SumKind { kCrc32, kMd5, kSha1 };

// One checksum in lower-case hex (8, 32 or 40 digits); empty when unknown.
std::string sum_hex(const Sums& s, SumKind kind);

// Reads one checksum from hex (either case, exactly 8, 32 or 40 digits)
// into `into`, marking it known; false, `into` unchanged, when the text is
// not that.
[[nodiscard]] bool parse_sum_hex(std::string_view hex, SumKind kind, Sums* into);

// What a disk was read from, as a collector's list of dumps names it: one
// image file with its size and checksums.
struct ImageSums {
  // The file's name without its folders ("GAME.IMG"); for a disk that is
  // one partition of the image, the name and ":N", N counted from 1
  // ("HD.VHD:2").
  std::string name;
  uint64_t size = 0;
  Sums sums;

  // The name without a partition's ":N".
  std::string_view file_name() const;
};

// The images of one disk, in this order: first the image as the sets hold
// it (the image inside when a container wraps it, the CUE sheet of a CUE
// set, else the file as it lies), then the others (the container as it
// lies, each BIN of the set, the data SHA-1 a compressed CD's header
// gives).
using DiskImages = std::vector<ImageSums>;

}  // namespace disklore
