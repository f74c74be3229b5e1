#pragma once
// A header read from an archive whole or not at all.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::archives {

// `n` bytes at `offset`, when all of them lie inside the medium.
inline bool read_at(media::Medium& m, uint64_t offset, std::vector<uint8_t>& out, size_t n) {
  if (offset > m.length() || m.length() - offset < n) return false;
  out.resize(n);
  return n == 0 || m.read(offset, out.data(), n);
}

}  // namespace disklore::archives
