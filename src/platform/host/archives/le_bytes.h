#pragma once
// Little-endian fields of archive headers, and a header read whole from
// an archive or not at all.

#include <cstdint>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::archives {

inline uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint64_t le64(const uint8_t* p) {
  return uint64_t{le32(p)} | uint64_t{le32(p + 4)} << 32;
}

// `n` bytes at `offset`, when all of them lie inside the medium.
inline bool read_at(media::Medium& m, uint64_t offset, std::vector<uint8_t>& out, size_t n) {
  if (offset > m.length() || m.length() - offset < n) return false;
  out.resize(n);
  return n == 0 || m.read(offset, out.data(), n);
}

}  // namespace disklore::archives
