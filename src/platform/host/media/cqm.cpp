#include "platform/host/media/cqm.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace disklore::media {

namespace {

constexpr uint64_t kMaxDisk = uint64_t{16} << 20;  // larger than any diskette
constexpr size_t kHeaderBytes = 133;
constexpr uint8_t kUnusedFill = 0xF6;  // what a freshly formatted sector holds

// The geometry the header gives.
struct Layout {
  uint32_t sector_bytes = 0;
  uint64_t length = 0;     // the whole diskette
  uint64_t used = 0;       // the part the data covers
  uint64_t data_from = 0;  // where the data starts in the file
};

// The layout of the header `h`; false, with `why` set, when the header is
// damaged or describes no diskette.
bool parse_header(const uint8_t* h, uint64_t file_length, Layout& l, const char** why) {
  uint8_t sum = 0;
  for (size_t i = 0; i < kHeaderBytes; ++i) sum = static_cast<uint8_t>(sum + h[i]);
  if (sum != 0) return *why = "the CopyQM header is damaged", false;
  l.sector_bytes = get_le16(h + 0x03);
  const uint32_t spt = get_le16(h + 0x10);
  const uint32_t heads = get_le16(h + 0x12);
  const uint32_t used = h[0x5A];
  const uint32_t cylinders = std::max<uint32_t>(h[0x5B], used);
  const bool sized = l.sector_bytes >= 128 && l.sector_bytes <= 8192 &&
                     (l.sector_bytes & (l.sector_bytes - 1)) == 0;
  if (!sized || spt == 0 || heads == 0 || cylinders == 0)
    return *why = "the CopyQM header describes no diskette", false;
  const uint64_t cylinder_bytes = uint64_t{spt} * heads * l.sector_bytes;
  l.length = cylinders * cylinder_bytes;
  if (l.length > kMaxDisk)
    return *why = "the CopyQM image claims a disk larger than a diskette", false;
  l.used = used * cylinder_bytes;
  l.data_from = kHeaderBytes + get_le16(h + 0x6F);
  if (l.data_from > file_length) return *why = "the CopyQM comment runs past the end", false;
  return true;
}

// Reads a medium front to back through a buffer.
class Stream {
 public:
  Stream(Medium& m, uint64_t pos) : m_(m), pos_(pos) {}

  // Up to `n` bytes into `out`; how many there were before the end (or a
  // read that failed).
  size_t take(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n && (at_ < buf_.size() || fill())) {
      const size_t k = std::min(n - got, buf_.size() - at_);
      std::memcpy(out + got, buf_.data() + at_, k);
      at_ += k;
      got += k;
    }
    return got;
  }

 private:
  static constexpr size_t kChunk = size_t{64} * 1024;

  bool fill() {
    if (pos_ >= m_.length()) return false;
    buf_.resize(static_cast<size_t>(std::min<uint64_t>(kChunk, m_.length() - pos_)));
    at_ = 0;
    if (!m_.read(pos_, buf_.data(), buf_.size())) {
      buf_.clear();
      return false;
    }
    pos_ += buf_.size();
    return true;
  }

  Medium& m_;
  uint64_t pos_;
  std::vector<uint8_t> buf_;
  size_t at_ = 0;
};

// The bytes the data records give, up to `limit`; stops at the end of the
// file, a record cut short or a record of count 0 (no writer makes one).
std::string decode(Stream& in, uint64_t limit) {
  std::string out;
  uint8_t count[2];
  uint8_t chunk[4096];
  while (out.size() < limit && in.take(count, 2) == 2) {
    const auto c = static_cast<int16_t>(get_le16(count));
    if (c > 0) {
      size_t want = static_cast<size_t>(c);
      while (want > 0) {
        const size_t asked = std::min(want, sizeof chunk);
        const size_t got = in.take(chunk, asked);
        const uint64_t room = limit - out.size();
        out.append(reinterpret_cast<const char*>(chunk),
                   static_cast<size_t>(std::min<uint64_t>(got, room)));
        if (got < asked) return out;
        want -= got;
      }
    } else if (uint8_t fill = 0; c < 0 && in.take(&fill, 1) == 1) {
      const uint64_t room = limit - out.size();
      out.append(static_cast<size_t>(std::min<uint64_t>(uint64_t(-int32_t{c}), room)),
                 static_cast<char>(fill));
    } else {
      return out;
    }
  }
  return out;
}

class CqmDisk : public Medium {
 public:
  CqmDisk(std::string data, uint64_t length, uint64_t bad_from, uint64_t bad_to)
      : data_(std::move(data)), length_(length), bad_from_(bad_from), bad_to_(bad_to) {}

  uint64_t length() const override { return length_; }

  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    if (n > 0 && offset < bad_to_ && offset + n > bad_from_) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t held = data_.size();
    const size_t copied =
        offset < held ? static_cast<size_t>(std::min<uint64_t>(n, held - offset)) : 0;
    if (copied > 0) std::memcpy(out, data_.data() + offset, copied);
    std::memset(out + copied, kUnusedFill, n - copied);
    return true;
  }

 private:
  std::string data_;  // the decoded data; the unused cylinders after it
  uint64_t length_;
  uint64_t bad_from_;  // the used sectors the data does not reach
  uint64_t bad_to_;
};

}  // namespace

bool is_cqm(Medium& file) {
  uint8_t sig[3];
  return file.read(0, sig, sizeof sig) && sig[0] == 'C' && sig[1] == 'Q' && sig[2] == 0x14;
}

std::unique_ptr<Medium> open_cqm(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t header[kHeaderBytes];
  if (!file || !is_cqm(*file)) return fail("it is not a CopyQM image");
  if (!file->read(0, header, sizeof header)) return fail("the CopyQM header is cut short");
  Layout l;
  const char* reason = nullptr;
  if (!parse_header(header, file->length(), l, &reason)) return fail(reason);

  Stream in(*file, l.data_from);
  std::string data = decode(in, l.length);
  uint64_t bad_from = data.size() - data.size() % l.sector_bytes;
  uint64_t bad_to = std::max(bad_from, std::min(l.used, l.length));
  if (data.size() >= bad_to) bad_from = bad_to = 0;  // the used cylinders are all there
  return std::make_unique<CqmDisk>(std::move(data), l.length, bad_from, bad_to);
}

}  // namespace disklore::media
