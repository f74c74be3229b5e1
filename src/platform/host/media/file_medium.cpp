#include "platform/host/media/file_medium.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/drives/image_io.h"

namespace disklore::media {

namespace {

class FileMedium : public Medium {
 public:
  FileMedium(int fd, uint64_t length) : fd_(fd), length_(length) {}
  ~FileMedium() override { ::close(fd_); }
  FileMedium(const FileMedium&) = delete;
  FileMedium& operator=(const FileMedium&) = delete;

  uint64_t length() const override { return length_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    return pread_all(fd_, static_cast<uint8_t*>(buffer), n, offset);
  }
  bool write(uint64_t offset, const void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    return pwrite_all(fd_, static_cast<const uint8_t*>(buffer), n, offset);
  }
  bool sync() override { return ::fsync(fd_) == 0; }

 private:
  int fd_;
  uint64_t length_;
};

}  // namespace

std::unique_ptr<Medium> open_file_medium(const std::string& path, Access access, OpenError* error) {
  auto fail = [&](OpenError e) {
    if (error) *error = e;
    return std::unique_ptr<Medium>();
  };
  // Opened without waiting: a pipe or a terminal line in the drive map must
  // not hold the program up (it is refused at once below); an image or a
  // block device is then read in the ordinary way.
  const int flags =
      (access == Access::kWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return fail(OpenError::kCannotOpen);
  const uint64_t length = image_length(fd);
  if (length == 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return fail(OpenError::kCannotOpen);
  }
  if (error) *error = OpenError::kNone;
  return std::make_unique<FileMedium>(fd, length);
}

}  // namespace disklore::media
