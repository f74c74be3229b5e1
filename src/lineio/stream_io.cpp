#include "lineio/stream_io.h"

#include <cstring>

#include "platform/byte_order.h"

namespace disklore {

bool Reader::fill() {
  if (ended_) return false;
  pos_ = 0;
  len_ = stream_.read(buf_.get(), kStreamBuffer);
  if (len_ == 0) ended_ = true;
  return len_ > 0;
}

int Reader::getc_refilled() {
  if (!fill()) return -1;
  return buf_[pos_++];
}

size_t Reader::read_refilled(void* out, size_t n) {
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
  size_t out = stream_.write(buf_.get(), len_);
  if (out != len_) failed_ = true;
  len_ = 0;
  return !failed_;
}

bool Writer::write_drained(const void* data, size_t n) {
  const auto* src = static_cast<const uint8_t*>(data);
  while (n > 0 && !failed_) {
    if (len_ == kStreamBuffer && !drain()) break;
    size_t chunk = kStreamBuffer - len_ < n ? kStreamBuffer - len_ : n;
    std::memcpy(&buf_[len_], src, chunk);
    len_ += chunk;
    src += chunk;
    n -= chunk;
  }
  return !failed_;
}

namespace {

enum class LineBits { kSeven, kEight };

// The length of the text up to the first byte that ends its line: an LF,
// and for a 7-bit line an LF with bit 7 set (0x8A) too; the whole text when
// there is none. Searches of the C library, each many bytes a step.
size_t line_length(std::string_view text, LineBits bits) {
  const void* lf = std::memchr(text.data(), '\n', text.size());
  size_t n = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
  if (bits == LineBits::kEight) return n;
  const void* high = std::memchr(text.data(), 0x8A, n);
  return high ? static_cast<size_t>(static_cast<const char*>(high) - text.data()) : n;
}

// As the stream library reads a line, byte by byte in effect, but a
// buffer's worth at a time: a load reads thousands of lines.
// A null `line` passes the line over, keeping nothing.
bool read_line(Reader& in, size_t size, std::string* line, LineBits bits) {
  if (line) line->clear();
  size_t room = size;  // bytes that may still be read
  while (room > 0) {
    std::string_view buf = in.buffered();
    if (buf.empty()) return false;
    const size_t n = buf.size() < room ? buf.size() : room;
    size_t end = line_length(buf.substr(0, n), bits);
    bool done = end < n;
    // Without a line end, the last byte the buffer has room for becomes
    // its terminator: it is read and lost.
    if (!done && n == room) {
      end = n - 1;
      done = true;
    }
    const size_t start = line ? line->size() : 0;
    if (line) line->append(buf.data(), end);
    if (line && bits == LineBits::kSeven) {
      char* text = line->data();
      for (size_t i = start; i < start + end; ++i) text[i] = static_cast<char>(text[i] & 0x7F);
    }
    if (done) {
      in.take(end + 1);
      return true;
    }
    in.take(n);
    room -= n;
  }
  return true;  // size 0: nothing can be stored
}

}  // namespace

bool getln(Reader& in, size_t size, std::string* line) {
  return read_line(in, size, line, LineBits::kSeven);
}

bool getln8(Reader& in, size_t size, std::string* line) {
  return read_line(in, size, line, LineBits::kEight);
}

bool skipln8(Reader& in, size_t size) {
  return read_line(in, size, nullptr, LineBits::kEight);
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
