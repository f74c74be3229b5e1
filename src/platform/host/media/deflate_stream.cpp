#include "platform/host/media/deflate_stream.h"

#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace disklore::media {

namespace {

constexpr size_t kInputChunk = 256u << 10;

class DeflateStream : public ByteStream {
 public:
  DeflateStream(std::shared_ptr<Medium> file, uint64_t offset, uint64_t length)
      : file_(std::move(file)) {
    offset_ = std::min(offset, file_->length());
    left_ = std::min(length, file_->length() - offset_);
    ok_ = inflateInit2(&z_, -15) == Z_OK;
  }
  ~DeflateStream() override {
    if (ok_) inflateEnd(&z_);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  bool next(uint8_t* out, size_t n, size_t* made) override {
    *made = 0;
    if (!ok_ || ended_) return false;
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !refill()) break;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR) ||
          (rc == Z_BUF_ERROR && z_.avail_in == 0 && left_ == 0)) {
        ended_ = true;
        break;
      }
    }
    *made = n - z_.avail_out;
    return !ended_;
  }

 private:
  bool refill() {
    if (left_ == 0) {
      ended_ = true;
      return false;
    }
    const size_t k = static_cast<size_t>(std::min<uint64_t>(kInputChunk, left_));
    input_.resize(k);
    if (!file_->read(offset_, input_.data(), k)) {
      ended_ = true;
      return false;
    }
    offset_ += k;
    left_ -= k;
    z_.next_in = input_.data();
    z_.avail_in = static_cast<uInt>(k);
    return true;
  }

  std::shared_ptr<Medium> file_;
  uint64_t offset_ = 0;
  uint64_t left_ = 0;
  z_stream z_{};
  std::vector<uint8_t> input_;
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ByteStream> make_deflate_stream(std::shared_ptr<Medium> file, uint64_t offset,
                                                uint64_t length) {
  return std::make_unique<DeflateStream>(std::move(file), offset, length);
}

}  // namespace disklore::media
