#include "platform/host/media/medium.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace disklore::media {

bool Medium::write(uint64_t, const void*, size_t) {
  return false;
}

bool Medium::sync() {
  return false;
}

namespace {

// Whether [offset, offset + n) lies within a medium of `length` bytes.
bool within(uint64_t length, uint64_t offset, size_t n) {
  return offset <= length && n <= length - offset;
}

class Slice : public Medium {
 public:
  Slice(std::shared_ptr<Medium> whole, uint64_t offset, uint64_t bytes)
      : whole_(std::move(whole)),
        offset_(std::min(offset, whole_->length())),
        bytes_(std::min(bytes, whole_->length() - offset_)) {}

  uint64_t length() const override { return bytes_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    return within(bytes_, offset, n) && whole_->read(offset_ + offset, buffer, n);
  }
  bool write(uint64_t offset, const void* buffer, size_t n) override {
    return within(bytes_, offset, n) && whole_->write(offset_ + offset, buffer, n);
  }
  bool sync() override { return whole_->sync(); }
  bool unpacks_as_read() const override { return whole_->unpacks_as_read(); }

 private:
  std::shared_ptr<Medium> whole_;
  uint64_t offset_;
  uint64_t bytes_;
};

class MemoryMedium : public Medium {
 public:
  explicit MemoryMedium(std::string bytes) : bytes_(std::move(bytes)) {}

  uint64_t length() const override { return bytes_.size(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (!within(bytes_.size(), offset, n)) return false;
    if (n > 0) std::memcpy(buffer, bytes_.data() + offset, n);
    return true;
  }

 private:
  std::string bytes_;
};

}  // namespace

std::unique_ptr<Medium> make_slice(std::shared_ptr<Medium> whole, uint64_t offset, uint64_t bytes) {
  return std::make_unique<Slice>(std::move(whole), offset, bytes);
}

std::unique_ptr<Medium> make_memory_medium(std::string bytes) {
  return std::make_unique<MemoryMedium>(std::move(bytes));
}

}  // namespace disklore::media
