#pragma once
// CRC32 (zlib's, of the gzip polynomial) by carry-less multiplication where
// the processor has it: four 16-byte lanes folded forward 64 bytes at a
// time, about twice zlib's own speed; zlib for short runs, the tail and
// processors without it. The same value as zlib's crc32() for any bytes.

#include <cstddef>
#include <cstdint>

namespace disklore::sums {

// The CRC32 of `crc`'s bytes followed by the n at data (`crc` 0 to begin).
uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t n);

}  // namespace disklore::sums
