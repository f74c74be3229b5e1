#pragma once
// The reading of a typed list of numbers shared by the selection and sort
// dialogues ("%d,%d,%d,%d,%d,%d,%d,%d") and by the date answers
// ("%d/%d/%d"): numbers with an optional sign, one separator between them,
// blanks before a number or a separator skipped. Reading stops at the first
// character that is neither the next number nor the next separator, or
// after the last number wanted; the rest of the line is ignored.

#include <array>
#include <cstdint>
#include <string_view>

namespace disklore {

inline constexpr size_t kMostNumbers = 8;

struct NumberList {
  uint16_t count = 0;  // numbers read
  // As typed; a number too large for 32 bits holds the nearest bound, so
  // it never turns into a small one.
  std::array<int32_t, kMostNumbers> value{};
};

// Up to `most` (at most kMostNumbers) numbers separated by `separator`.
NumberList read_numbers(std::string_view text, char separator, size_t most);

// The option list of the selection and sort dialogues: up to eight numbers
// separated by commas.
inline NumberList read_option_list(std::string_view text) {
  return read_numbers(text, ',', kMostNumbers);
}

}  // namespace disklore
