#include "platform/host/media/stream_medium.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/media/image_io.h"
#include "platform/host/media/temp_file.h"

namespace disklore::media {

namespace {

constexpr size_t kPiece = 256u << 10;
// How far the scratch file grows between two looks at its file system.
constexpr uint64_t kRoomCheckStep = 16u << 20;

class StreamMedium : public Medium {
 public:
  StreamMedium(std::unique_ptr<ByteStream> stream, uint64_t length, const StreamLimits& limits)
      : stream_(std::move(stream)), length_(length), limits_(limits) {}
  ~StreamMedium() override {
    if (fd_ >= 0) ::close(fd_);
  }
  StreamMedium(const StreamMedium&) = delete;
  StreamMedium& operator=(const StreamMedium&) = delete;

  uint64_t length() const override { return length_; }
  bool unpacks_as_read() const override { return true; }

  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    if (offset + n > made_ && !run_to(offset + n)) return false;
    if (fd_ < 0) {
      if (n > 0) std::memcpy(buffer, memory_.data() + offset, n);
      return true;
    }
    return pread_all(fd_, static_cast<uint8_t*>(buffer), n, offset);
  }

 private:
  // Runs the stream on until `end` bytes are unpacked; false when it ends
  // or breaks before.
  bool run_to(uint64_t end) {
    if (ended_) return false;
    std::vector<uint8_t> piece(kPiece);
    while (made_ < end) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, length_ - made_));
      size_t got = 0;
      const ByteStream::Next next = stream_->next(piece.data(), want, &got);
      if (next == ByteStream::Next::kBroken) return stop();
      got = std::min(got, want);
      if (got > 0 && !keep(piece.data(), got)) return stop();
      if (next == ByteStream::Next::kEnd || got == 0) return stop() || made_ >= end;
    }
    return true;
  }

  bool stop() {
    ended_ = true;
    stream_.reset();
    return false;
  }

  bool keep(const uint8_t* p, size_t n) {
    if (fd_ < 0 && memory_.size() + n > limits_.memory_max && !spill()) return false;
    if (fd_ < 0) {
      // Grown by hand so that the string never holds much more than the
      // memory it is allowed.
      if (memory_.capacity() < memory_.size() + n) {
        const uint64_t want = std::max<uint64_t>(memory_.capacity() * 2, memory_.size() + n);
        memory_.reserve(static_cast<size_t>(std::min(want, limits_.memory_max)));
      }
      memory_.append(reinterpret_cast<const char*>(p), n);
    } else if (!room_for(made_ + n) || !pwrite_all(fd_, p, n, made_)) {
      return false;
    }
    made_ += n;
    return true;
  }

  bool spill() {
    fd_ = open_unnamed_temp_file();
    if (fd_ < 0) return false;
    const std::string held = std::exchange(memory_, std::string());
    return room_for(held.size()) &&
           pwrite_all(fd_, reinterpret_cast<const uint8_t*>(held.data()), held.size(), 0);
  }

  // The scratch file's file system must hold the next step of growth and
  // still keep its free space.
  bool room_for(uint64_t size) {
    if (checked_ && size <= checked_at_ + kRoomCheckStep) return true;
    struct statvfs fs;
    if (::fstatvfs(fd_, &fs) != 0) return false;
    const uint64_t free_bytes = uint64_t{fs.f_bavail} * fs.f_frsize;
    checked_ = true;
    checked_at_ = size;
    return free_bytes >= limits_.min_free && free_bytes - limits_.min_free >= kRoomCheckStep;
  }

  std::unique_ptr<ByteStream> stream_;
  uint64_t length_;
  StreamLimits limits_;
  std::string memory_;
  int fd_ = -1;
  uint64_t made_ = 0;
  bool ended_ = false;
  bool checked_ = false;
  uint64_t checked_at_ = 0;
};

}  // namespace

std::unique_ptr<Medium> make_stream_medium(std::unique_ptr<ByteStream> stream, uint64_t length,
                                           const StreamLimits& limits) {
  return std::make_unique<StreamMedium>(std::move(stream), length, limits);
}

}  // namespace disklore::media
