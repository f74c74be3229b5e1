#pragma once
// Reading and writing the program's own files through a stream, as the
// stream library of DOS does it: bytes one at a time from a buffer, lines
// that end with a single LF, words low byte first with 0xFFFF as the failure
// value on both sides.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace disklore {

inline constexpr uint16_t kBadWord = 0xFFFF;
// The stream library's buffer: large, since a database is read and written
// in one pass.
inline constexpr size_t kStreamBuffer = size_t{64} * 1024;

// Buffered input from a stream. Once the stream has ended (or failed) every
// later read finds the end too. The reads a load makes by the thousand
// (a byte, a word, a fixed part) take their bytes straight from the buffer
// and only call out to refill it.
class Reader {
 public:
  explicit Reader(Stream& s) : stream_(s) {}
  // One byte, or -1 at the end of the file.
  int getc() { return pos_ < len_ ? buf_[pos_++] : getc_refilled(); }
  // Up to n bytes into out; fewer only at the end of the file.
  size_t read(void* out, size_t n) {
    if (n > len_ - pos_) return read_refilled(out, n);
    std::memcpy(out, &buf_[pos_], n);
    pos_ += n;
    return n;
  }
  // The bytes buffered and not yet taken, the buffer refilled when none
  // are; empty at the end of the file. take() consumes n of them.
  std::string_view buffered() {
    if (pos_ == len_ && !fill()) return {};
    return std::string_view(reinterpret_cast<const char*>(&buf_[pos_]), len_ - pos_);
  }
  void take(size_t n) { pos_ += n; }

 private:
  bool fill();
  int getc_refilled();
  size_t read_refilled(void* out, size_t n);
  Stream& stream_;
  std::unique_ptr<uint8_t[]> buf_ = std::make_unique_for_overwrite<uint8_t[]>(kStreamBuffer);
  size_t pos_ = 0, len_ = 0;
  bool ended_ = false;
};

// Buffered output to a stream. The first write that does not go out
// completely makes the writer failed, and every later write fails too.
class Writer {
 public:
  explicit Writer(Stream& s) : stream_(s) {}
  ~Writer() = default;
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // False when the bytes (or anything before them) could not go out.
  [[nodiscard]] bool write(const void* data, size_t n) {
    if (failed_ || n > kStreamBuffer - len_) return write_drained(data, n);
    std::memcpy(&buf_[len_], data, n);
    len_ += n;
    return true;
  }
  // Hands what is buffered to the stream; false when it did not all go out.
  [[nodiscard]] bool drain();
  bool failed() const { return failed_; }

 private:
  bool write_drained(const void* data, size_t n);
  Stream& stream_;
  std::unique_ptr<uint8_t[]> buf_ = std::make_unique_for_overwrite<uint8_t[]>(kStreamBuffer);
  size_t len_ = 0;
  bool failed_ = false;
};

// Reads one line into *line, at most size - 1 characters, bit 7 of every byte
// cleared. True when the line ended with an LF (a byte 0x8A ends it too) or
// filled the buffer (size - 1 characters kept, the rest of the line left in
// the stream); false at the end of the file, even with characters read,
// which *line then holds. The reading of the configuration file, the file
// viewer and a database's magic and version lines.
[[nodiscard]] bool getln(Reader& in, size_t size, std::string* line);

// Reads one line as getln does, but 8 bits clean: every byte is kept as it
// is and only an LF ends the line, so that a text's code page 437 letters
// (an e with a grave accent is 8Ah) come back whole. The reading of a
// database's texts: subdirectory paths, comments and categories.
[[nodiscard]] bool getln8(Reader& in, size_t size, std::string* line);

// Passes over one line exactly as getln8 reads it (the same bytes taken,
// the same result), keeping none of it: a byte search for the line end.
[[nodiscard]] bool skipln8(Reader& in, size_t size);

// Writes the text and an LF; 0 when both went out completely, -1 otherwise.
[[nodiscard]] int putln(std::string_view text, Writer& out);

// A word, low byte first; kBadWord at the end of the file (so a stored
// 0xFFFF reads as the end too).
uint16_t get_word(Reader& in);
// Writes a word, low byte first; false when it did not go out, and for the
// value 0xFFFF, which the reader could not tell from the end of the file.
[[nodiscard]] bool put_word(uint16_t w, Writer& out);

// The BIOS disk reset (INT 13h, AH = 0) after a failed load or save. On DOS
// it brings a diskette drive back to a known state after an error; Linux
// recovers its devices itself, so there is nothing to do.
inline void reset_disk_system() {}

}  // namespace disklore
