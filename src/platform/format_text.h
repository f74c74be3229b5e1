#pragma once
// printf-style formatting for the writers of the program's own texts (the
// console and the listings' text writer), in one place: a line of the usual
// length is formatted on the stack, a longer one into one string of its
// exact size.

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace disklore {

// Formats `format` with `args` and hands the text to `write` in one call;
// false, with nothing written, when the format itself fails. The result of
// `write` is not looked at: the writer keeps its own state.
template <typename Write>
bool format_text(const char* format, va_list args, Write&& write) {
  char small[512];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return false;
  if (static_cast<size_t>(n) < sizeof small) {
    write(std::string_view(small, static_cast<size_t>(n)));
    return true;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(static_cast<size_t>(n));
  write(std::string_view(big));
  return true;
}

}  // namespace disklore
