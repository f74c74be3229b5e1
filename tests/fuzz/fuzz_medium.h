#pragma once
// What the container fuzz targets share: the bytes as a medium in memory,
// and the disk a reader makes of them read from end to end in steps, as a
// file system would, whatever the container claims.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace fuzz
