#include "reports/option_list.h"

#include <limits>

namespace disklore {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

void skip_blanks(std::string_view text, size_t& pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
}

// One number at `pos` after blanks, with an optional sign; false (and `pos`
// anywhere) when no digit follows.
bool read_number(std::string_view text, size_t& pos, int32_t& out) {
  skip_blanks(text, pos);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || !is_digit(text[pos])) return false;
  // Counted in 64 bits and held at the bounds of 32, so that no length of
  // digits overflows.
  constexpr int64_t kHigh = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; pos < text.size() && is_digit(text[pos]); ++pos) {
    magnitude = magnitude * 10 + (text[pos] - '0');
    if (magnitude > kHigh) magnitude = kHigh;
  }
  int64_t v = negative ? -magnitude : magnitude;
  if (v > std::numeric_limits<int32_t>::max()) v = std::numeric_limits<int32_t>::max();
  out = static_cast<int32_t>(v);
  return true;
}

}  // namespace

NumberList read_numbers(std::string_view text, char separator, size_t most) {
  NumberList list;
  if (most > kMostNumbers) most = kMostNumbers;
  size_t pos = 0;
  while (list.count < most) {
    if (list.count > 0) {
      skip_blanks(text, pos);
      if (pos >= text.size() || text[pos] != separator) break;
      ++pos;
    }
    if (!read_number(text, pos, list.value[list.count])) break;
    ++list.count;
  }
  return list;
}

}  // namespace disklore
