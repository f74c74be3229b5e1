#include "platform/host/media/blocked_medium.h"

#include <algorithm>
#include <utility>

namespace disklore::media {

BlockedMedium::BlockedMedium(std::unique_ptr<Medium> file, uint64_t length, uint64_t block_bytes)
    : file_(std::move(file)), length_(length), block_bytes_(block_bytes) {}

bool BlockedMedium::read(uint64_t offset, void* buffer, size_t n) {
  if (offset > length_ || n > length_ - offset) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  run_ = Run{};
  while (n > 0) {
    const uint64_t within = offset % block_bytes_;
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, block_bytes_ - within));
    if (!read_piece(offset / block_bytes_, within, out, piece)) {
      run_ = Run{};
      return false;
    }
    offset += piece;
    out += piece;
    n -= piece;
  }
  return flush();
}

bool BlockedMedium::read_joined(uint64_t at, uint8_t* out, size_t n) {
  if (run_.n > 0 && run_.at + run_.n == at && run_.out + run_.n == out) {
    run_.n += n;
    return true;
  }
  if (!flush()) return false;
  run_ = Run{at, out, n};
  return true;
}

bool BlockedMedium::flush() {
  const bool ok = run_.n == 0 || file_->read(run_.at, run_.out, run_.n);
  run_ = Run{};
  return ok;
}

}  // namespace disklore::media
