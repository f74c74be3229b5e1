#include "storage/stream_io.h"

#include <cstring>

#include "storage/byte_order.h"

namespace disklore {

bool Reader::fill() {
  if (ended_) return false;
  pos_ = 0;
  len_ = stream_.read(buf_.data(), buf_.size());
  if (len_ == 0) ended_ = true;
  return len_ > 0;
}

int Reader::getc() {
  if (pos_ == len_ && !fill()) return -1;
  return buf_[pos_++];
}

size_t Reader::read(void* out, size_t n) {
  auto* dst = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    if (pos_ == len_ && !fill()) break;
    size_t chunk = len_ - pos_ < n - done ? len_ - pos_ : n - done;
    std::memcpy(dst + done, &buf_[pos_], chunk);
    pos_ += chunk;
    done += chunk;
  }
  return done;
}

bool Writer::drain() {
  if (failed_) return false;
  if (len_ == 0) return true;
  size_t out = stream_.write(buf_.data(), len_);
  if (out != len_) failed_ = true;
  len_ = 0;
  return !failed_;
}

bool Writer::write(const void* data, size_t n) {
  const auto* src = static_cast<const uint8_t*>(data);
  while (n > 0 && !failed_) {
    if (len_ == buf_.size() && !drain()) break;
    size_t chunk = buf_.size() - len_ < n ? buf_.size() - len_ : n;
    std::memcpy(&buf_[len_], src, chunk);
    len_ += chunk;
    src += chunk;
    n -= chunk;
  }
  return !failed_;
}

bool getln(Reader& in, size_t size, std::string* line) {
  line->clear();
  for (size_t i = 0; i < size; ++i) {
    int c = in.getc();
    if (c < 0) return false;
    c &= 0x7F;
    if (c == '\n') return true;
    // The buffer is full: its last byte becomes the terminator.
    if (i + 1 == size) return true;
    line->push_back(static_cast<char>(c));
  }
  return true;  // size 0: nothing can be stored
}

int putln(std::string_view text, Writer& out) {
  if (!out.write(text.data(), text.size())) return -1;
  return out.write("\n", 1) ? 0 : -1;
}

uint16_t get_word(Reader& in) {
  uint8_t b[2];
  if (in.read(b, 2) != 2) return kBadWord;
  return get_le16(b);
}

bool put_word(uint16_t w, Writer& out) {
  uint8_t b[2];
  put_le16(b, w);
  return out.write(b, 2) && w != kBadWord;
}

}  // namespace disklore
