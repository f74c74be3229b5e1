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
  DeflateStream(std::shared_ptr<Medium> file, uint64_t offset, uint64_t length, uint32_t crc)
      : file_(std::move(file)), expected_(crc) {
    offset_ = std::min(offset, file_->length());
    left_ = std::min(length, file_->length() - offset_);
    ok_ = inflateInit2(&z_, -15) == Z_OK;
  }
  ~DeflateStream() override {
    if (ok_) inflateEnd(&z_);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;

  Next next(uint8_t* out, size_t n, size_t* made) override {
    *made = 0;
    if (!ok_) return Next::kBroken;
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !refill()) return Next::kBroken;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        *made = n - z_.avail_out;
        crc_ = crc32(crc_, out, static_cast<uInt>(*made));
        return crc_ == expected_ ? Next::kEnd : Next::kBroken;
      }
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_in == 0)) return Next::kBroken;
    }
    *made = n;
    crc_ = crc32(crc_, out, static_cast<uInt>(n));
    return Next::kMore;
  }

 private:
  bool refill() {
    if (left_ == 0) return false;
    const size_t k = static_cast<size_t>(std::min<uint64_t>(kInputChunk, left_));
    input_.resize(k);
    if (!file_->read(offset_, input_.data(), k)) return false;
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
  uLong crc_ = crc32(0, nullptr, 0);
  uLong expected_;
  bool ok_ = false;
};

}  // namespace

std::unique_ptr<ByteStream> make_deflate_stream(std::shared_ptr<Medium> file, uint64_t offset,
                                                uint64_t length, uint32_t crc) {
  return std::make_unique<DeflateStream>(std::move(file), offset, length, crc);
}

}  // namespace disklore::media
