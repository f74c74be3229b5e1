#pragma once
// What the container fuzz targets share: the bytes as a medium in memory,
// small bounds for the compressed ones, and the disk a reader makes of them
// read as a file system would, whatever the container claims.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/inflate_stream.h"
#include "platform/host/media/medium.h"

namespace fuzz {

inline std::unique_ptr<disklore::media::Medium> medium_of(const uint8_t* data, size_t size) {
  return disklore::media::make_memory_medium(
      std::string(reinterpret_cast<const char*>(data), size));
}

// Reads all of `disk` in steps of 64 KB, and a piece across each step's
// end, so that reads that start and end inside sectors are tried too.
inline void read_through(disklore::media::Medium& disk) {
  constexpr size_t kStep = 64 * 1024;
  std::vector<uint8_t> buf(kStep);
  const uint64_t length = disk.length();
  for (uint64_t at = 0; at < length; at += kStep) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kStep, length - at));
    (void)disk.read(at, buf.data(), n);
    if (n == kStep && at + n + 100 <= length) (void)disk.read(at + n - 100, buf.data(), 200);
  }
  (void)disk.read(length, buf.data(), 1);
}

// Reads the disk's first `head` bytes in pieces of `piece`, then 64 pieces
// spread over the rest of it, however large it claims to be, and two that
// run over its end; every read must end, whatever it answers.
inline void read_disk(disklore::media::Medium& disk, uint64_t head, size_t piece) {
  const uint64_t length = disk.length();
  std::vector<uint8_t> buf(std::max<size_t>(piece, 2));
  for (uint64_t at = 0; at < std::min(length, head); at += piece)
    (void)disk.read(at, buf.data(), static_cast<size_t>(std::min<uint64_t>(piece, length - at)));
  for (uint64_t i = 1; i <= 64; ++i) {
    const uint64_t at = length / 65 * i;
    (void)disk.read(at, buf.data(), static_cast<size_t>(std::min<uint64_t>(piece, length - at)));
  }
  if (length > 0) (void)disk.read(length - 1, buf.data(), 2);
  (void)disk.read(length, buf.data(), 1);
}

// Small bounds for the decompressing readers, so that the scratch file and
// the refusals are reached.
inline disklore::media::InflateLimits small_limits() {
  disklore::media::InflateLimits limits;
  limits.max_output = 8u << 20;
  limits.memory_max = 1u << 20;
  limits.min_free = 0;
  return limits;
}

// Reads all of a decompressed image in steps of 64 KB: every byte that
// was decompressed must read.
inline void read_all_or_trap(disklore::media::Medium& disk) {
  std::vector<char> buf(65536);
  for (uint64_t at = 0; at < disk.length(); at += buf.size()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), disk.length() - at));
    if (!disk.read(at, buf.data(), n)) __builtin_trap();
  }
}

}  // namespace fuzz
