#pragma once
// Formatted output to a text stream, as the stream library's fprintf gives
// it to the listings: each write goes straight to the stream, and one that
// does not go out completely sets the writer's error state, which stays set
// (as ferror does) until it is cleared. Callers test it after every write.

#include <cstdarg>
#include <string_view>

#include "platform/files.h"

namespace disklore {

class TextWriter {
 public:
  explicit TextWriter(Stream& s) : stream_(s) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // The bytes; false when they, or anything before them, did not go out.
  bool write(std::string_view bytes);
  // The same for text from outside the program (Stream::write_outside).
  bool write_outside(std::string_view bytes);
  // printf onto the stream, with the same result.
  bool printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool vprintf(const char* format, va_list args);

  bool error() const { return error_; }
  void clear_error() { error_ = false; }

 private:
  Stream& stream_;
  bool error_ = false;
};

}  // namespace disklore
