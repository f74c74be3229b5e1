#include "lineio/text_writer.h"

#include <cstdio>
#include <string>

namespace disklore {

bool TextWriter::write(std::string_view bytes) {
  // Once a write has failed nothing more goes out: a later piece landing
  // after a gap would make a listing that looks whole but is not.
  if (error_) return false;
  if (!bytes.empty() && stream_.write(bytes.data(), bytes.size()) != bytes.size()) error_ = true;
  return !error_;
}

bool TextWriter::write_outside(std::string_view bytes) {
  if (error_) return false;
  if (!bytes.empty() && stream_.write_outside(bytes.data(), bytes.size()) != bytes.size())
    error_ = true;
  return !error_;
}

bool TextWriter::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = vprintf(format, args);
  va_end(args);
  return ok;
}

bool TextWriter::vprintf(const char* format, va_list args) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) {
    error_ = true;
    return false;
  }
  if (static_cast<size_t>(n) < sizeof small)
    return write(std::string_view(small, static_cast<size_t>(n)));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(static_cast<size_t>(n));
  return write(big);
}

}  // namespace disklore
