#pragma once
// Deflate-compressed data read back from a medium (a gzip file, a ZIP
// member) into the disk image it holds, bounded so that a small file that
// expands without end (a "bomb") can neither fill memory nor the disk.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

struct InflateLimits {
  // The largest image decompressed.
  uint64_t max_output = uint64_t{8} << 30;
  // Deflate cannot honestly expand its input more than about 1032 times
  // (a 258-byte match in two bits): more than that is not a real stream.
  uint64_t max_ratio = 1032;
  // Above this the image goes to an unnamed scratch file.
  uint64_t memory_max = uint64_t{64} << 20;
  // The free space a scratch file always leaves on its file system.
  uint64_t min_free = uint64_t{256} << 20;
};

// A damaged or cut stream still gives a disk when at least this much of it
// decompressed (the disk then reads in part, as a diskette with bad
// sectors does); less than that is no disk at all.
inline constexpr uint64_t kLeastDamagedImage = uint64_t{64} * 1024;

enum class Wrapper {
  kGzip,  // gzip members one after another, as `gzip -dc` reads them
  kRaw    // one raw deflate stream (a ZIP member)
};

enum class InflateEnd {
  kComplete,  // the stream ended as it should, its checks matching
  kDamaged,   // the stream is damaged or cut; `image` is what came before
  kTooLarge,  // beyond max_output
  kTooDense,  // beyond max_ratio
  kNoRoom,    // no room for the image in memory or in a scratch file
  kEmpty      // the stream held no bytes at all
};

struct Inflated {
  InflateEnd end = InflateEnd::kDamaged;
  std::unique_ptr<Medium> image;  // kComplete, kDamaged: the bytes decompressed
  uint32_t crc = 0;               // kRaw: the CRC-32 of those bytes
};

// Decompresses the `length` bytes of `in` from `offset`; `expected`, when
// not 0, is the length the container says the image has (a hint for the
// memory to set aside, checked by nothing here).
Inflated inflate_medium(Medium& in, uint64_t offset, uint64_t length, Wrapper wrapper,
                        const InflateLimits& limits, uint64_t expected = 0);

// Up to `most` bytes of the raw deflate stream of `length` bytes at
// `offset` of `in` (the data of an archive member, or its first bytes),
// held in memory: all it makes when it ends before, what it made when its
// bytes run out or cannot be read first (a member cut short, whose bytes
// so far are still its own), never more than honest data expands to; none
// when the stream is damaged.
std::optional<std::string> inflate_first(Medium& in, uint64_t offset, uint64_t length,
                                         uint64_t most);

// The image that `inflated` gives to a reader of containers: the whole
// image, or, for a damaged stream, the part before the damage when it is
// at least kLeastDamagedImage long; otherwise none, with `why` set
// (`damaged` for a damaged stream).
std::unique_ptr<Medium> inflated_image(Inflated inflated, const char* damaged, std::string* why);

}  // namespace disklore::media
