#include "lineio/text_writer.h"

#include "platform/format_text.h"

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
  if (format_text(format, args, [this](std::string_view text) { write(text); })) return !error_;
  error_ = true;
  return false;
}

}  // namespace disklore
