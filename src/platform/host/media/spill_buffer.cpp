#include "platform/host/media/spill_buffer.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "platform/host/media/image_io.h"
#include "platform/host/media/temp_file.h"

namespace disklore::media {

namespace {

// How far the scratch file grows between two looks at its file system's
// free space.
constexpr uint64_t kRoomCheckStep = 16u << 20;

// The scratch file as a medium: read only, closed with the medium.
class ScratchMedium : public Medium {
 public:
  ScratchMedium(int fd, uint64_t length) : fd_(fd), length_(length) {}
  ~ScratchMedium() override { ::close(fd_); }
  ScratchMedium(const ScratchMedium&) = delete;
  ScratchMedium& operator=(const ScratchMedium&) = delete;

  uint64_t length() const override { return length_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    return pread_all(fd_, static_cast<uint8_t*>(buffer), n, offset);
  }

 private:
  int fd_;
  uint64_t length_;
};

}  // namespace

SpillBuffer::SpillBuffer(uint64_t memory_max, uint64_t min_free)
    : memory_max_(memory_max), min_free_(min_free) {}

SpillBuffer::~SpillBuffer() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpillBuffer::append(const uint8_t* p, size_t n) {
  if (fd_ < 0 && memory_.size() + n > memory_max_ && !spill()) return false;
  if (fd_ < 0) {
    // Grown by hand so that the string never holds much more than the
    // memory it is allowed.
    if (memory_.capacity() < memory_.size() + n) {
      const uint64_t want = std::max<uint64_t>(memory_.capacity() * 2, memory_.size() + n);
      memory_.reserve(static_cast<size_t>(std::min(want, memory_max_)));
    }
    memory_.append(reinterpret_cast<const char*>(p), n);
  } else if (!room_for(size_ + n) || !pwrite_all(fd_, p, n, size_)) {
    return false;
  }
  size_ += n;
  return true;
}

void SpillBuffer::expect(uint64_t n) {
  if (fd_ < 0 && memory_.capacity() < n)
    memory_.reserve(static_cast<size_t>(std::min(n, memory_max_)));
}

bool SpillBuffer::spill() {
  fd_ = open_unnamed_temp_file();
  if (fd_ < 0) return false;
  const std::string held = std::exchange(memory_, std::string());
  checked_ = false;
  return room_for(held.size()) &&
         pwrite_all(fd_, reinterpret_cast<const uint8_t*>(held.data()), held.size(), 0);
}

// Looked at once every step of growth: the free space must hold the step
// ahead and still keep `min_free_`.
bool SpillBuffer::room_for(uint64_t file_size) {
  if (checked_ && file_size <= checked_at_ + kRoomCheckStep) return true;
  struct statvfs fs;
  if (::fstatvfs(fd_, &fs) != 0) return false;
  const uint64_t free_bytes = uint64_t{fs.f_bavail} * fs.f_frsize;
  const uint64_t grows_by = file_size - std::min(file_size, checked_ ? checked_at_ : 0);
  checked_ = true;
  checked_at_ = file_size;
  return free_bytes >= min_free_ && free_bytes - min_free_ >= grows_by + kRoomCheckStep;
}

std::unique_ptr<Medium> SpillBuffer::take() {
  const uint64_t length = std::exchange(size_, 0);
  checked_ = false;
  if (fd_ < 0) return make_memory_medium(std::exchange(memory_, std::string()));
  return std::make_unique<ScratchMedium>(std::exchange(fd_, -1), length);
}

}  // namespace disklore::media
