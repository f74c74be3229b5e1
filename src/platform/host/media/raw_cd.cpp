#include "platform/host/media/raw_cd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace disklore::media {

namespace {

constexpr uint32_t kUserBytes = 2048;
constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

class RawTrack : public Medium {
 public:
  RawTrack(std::shared_ptr<Medium> track, SectorLayout layout)
      : track_(std::move(track)),
        layout_(layout),
        length_(track_->length() / layout.sector_bytes * kUserBytes) {}

  uint64_t length() const override { return length_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
      const uint64_t within = offset % kUserBytes;
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, kUserBytes - within));
      const uint64_t at = offset / kUserBytes * layout_.sector_bytes + layout_.data_at + within;
      if (!track_->read(at, out, piece)) return false;
      offset += piece;
      out += piece;
      n -= piece;
    }
    return true;
  }
  bool unpacks_as_read() const override { return track_->unpacks_as_read(); }

 private:
  std::shared_ptr<Medium> track_;
  SectorLayout layout_;
  uint64_t length_;
};

// A later session's data track at its disc address (make_session_track).
class SessionMedium : public Medium {
 public:
  SessionMedium(std::unique_ptr<Medium> track, uint64_t start)
      : track_(std::move(track)), start_(start * 2048) {}
  uint64_t length() const override { return start_ + track_->length(); }
  bool unpacks_as_read() const override { return track_->unpacks_as_read(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length() || n > length() - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    if (offset < start_) {
      const size_t low = static_cast<size_t>(std::min<uint64_t>(n, start_ - offset));
      if (!track_->read(offset, out, low)) return false;
      offset += low;
      out += low;
      n -= low;
    }
    return n == 0 || track_->read(offset - start_, out, n);
  }

 private:
  std::unique_ptr<Medium> track_;
  uint64_t start_;
};

constexpr int kFrames = 75;

int bcd(uint8_t b) {
  return (b >> 4) <= 9 && (b & 15) <= 9 ? (b >> 4) * 10 + (b & 15) : -1;
}

}  // namespace

int64_t raw_sector_address(Medium& bin, uint64_t at) {
  int mode = 0;
  uint8_t h[16];
  if (!raw_sector_at(bin, at, &mode) || !bin.read(at, h, sizeof h)) return -1;
  const int m = bcd(h[12]), sec = bcd(h[13]), f = bcd(h[14]);
  if (m < 0 || sec < 0 || sec >= 60 || f < 0 || f >= kFrames) return -1;
  return (int64_t{m} * 60 + sec) * kFrames + f - 150;
}

std::unique_ptr<Medium> make_session_track(std::unique_ptr<Medium> track, uint64_t address) {
  return std::make_unique<SessionMedium>(std::move(track), address);
}

std::unique_ptr<Medium> make_raw_track(std::shared_ptr<Medium> track, SectorLayout layout) {
  return std::make_unique<RawTrack>(std::move(track), layout);
}

bool raw_sector_at(Medium& file, uint64_t offset, int* mode) {
  uint8_t head[16];
  if (!file.read(offset, head, sizeof head) || std::memcmp(head, kSync, sizeof kSync) != 0)
    return false;
  *mode = head[15];
  return true;
}

bool is_raw_cd(Medium& file) {
  int first = 0;
  int second = 0;
  return raw_sector_at(file, 0, &first) && raw_sector_at(file, kRawSector, &second) &&
         (first == 1 || first == 2) && first == second;
}

std::unique_ptr<Medium> open_raw_cd(std::unique_ptr<Medium> file, std::string* why) {
  int mode = 0;
  if (!raw_sector_at(*file, 0, &mode) || (mode != 1 && mode != 2)) {
    if (why) *why = "the raw CD sectors are damaged";
    return nullptr;
  }
  return make_raw_track(std::move(file), SectorLayout{kRawSector, mode == 1 ? 16u : 24u});
}

}  // namespace disklore::media
