#include "platform/host/iso/iso_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/iso/iso_bytes.h"
#include "platform/host/media/image_io.h"

namespace disklore::iso {

namespace {

constexpr uint64_t kFirstDescriptor = 16 * uint64_t{kSectorBytes};
constexpr int kMaxDescriptors = 64;

// A volume descriptor's header: "CD001", version 1.
bool is_descriptor(const uint8_t* d) {
  return std::memcmp(d + 1, "CD001", 5) == 0 && d[6] == 1;
}

// Opened without waiting, so that a pipe in the drive map holds nothing
// up; -1 when it cannot be opened or is no image. `length` receives its
// length.
int open_image(const std::string& path, uint64_t& length) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  length = image_length(fd);
  if (length < kFirstDescriptor + kSectorBytes ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::unique_ptr<Image> Image::open(const std::string& path) {
  uint64_t length = 0;
  const int fd = open_image(path, length);
  if (fd < 0) return nullptr;
  std::unique_ptr<Image> image(new Image(fd, length));
  uint8_t first[7];
  if (!image->read(kFirstDescriptor, first, sizeof first) || !is_descriptor(first)) return nullptr;
  image->read_primary();
  return image;
}

Image::~Image() {
  ::close(fd_);
}

bool Image::read(uint64_t offset, void* buffer, size_t n) const {
  if (offset > length_ || n > length_ - offset) return false;
  return pread_all(fd_, static_cast<uint8_t*>(buffer), n, offset);
}

bool Image::read_primary() {
  uint8_t d[kSectorBytes];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    if (!read(kFirstDescriptor + uint64_t(i) * kSectorBytes, d, sizeof d) || !is_descriptor(d))
      return false;
    if (d[0] == 255) return false;  // the terminator: no primary descriptor
    if (d[0] != 1) continue;
    volume_id_.assign(reinterpret_cast<const char*>(d + 40), 32);
    volume_blocks_ = le32(d + 80);
    const uint32_t block = le16(d + 128);
    if (block != 512 && block != 1024 && block != 2048) return false;
    const uint8_t* root = d + 156;
    if (root[0] < 34) return false;
    block_bytes_ = block;
    root_.offset = block_offset(uint64_t{le32(root + 2)} + root[1]);
    root_.bytes = le32(root + 10);
    return true;
  }
  return false;
}

bool is_iso_image(const std::string& path) {
  uint64_t length = 0;
  const int fd = open_image(path, length);
  if (fd < 0) return false;
  uint8_t first[7];
  const bool iso = pread_all(fd, first, sizeof first, kFirstDescriptor) && is_descriptor(first);
  ::close(fd);
  return iso;
}

}  // namespace disklore::iso
