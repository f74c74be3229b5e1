#pragma once
// What the virtual-disk fuzz targets share: a bounded read of the whole
// disk a container gives, whatever length it claims.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/host/media/medium.h"

namespace fuzz {

// Reads the disk's first 256 KB in sector steps, then 64 pieces spread
// over the rest of it and one that runs over its end; every read must end,
// whatever it answers.
inline void read_disk(disklore::media::Medium& disk) {
  const uint64_t length = disk.length();
  std::vector<uint8_t> buf(4096);
  for (uint64_t at = 0; at < std::min<uint64_t>(length, 256 << 10); at += 512)
    (void)disk.read(at, buf.data(), 512);
  for (uint64_t i = 1; i <= 64; ++i) {
    const uint64_t at = length / 65 * i;
    (void)disk.read(at, buf.data(), static_cast<size_t>(std::min<uint64_t>(4096, length - at)));
  }
  if (length > 0) (void)disk.read(length - 1, buf.data(), 2);
}

}  // namespace fuzz
