#pragma once
// Texts from outside the editor's own strings (the catalogue's names, paths,
// comments and categories, and what the user types into a field) as the
// screen shows them: each byte one column, and none of them ever taken by
// the terminal as a command. The field keeps the bytes as typed; only the
// screen sees them mapped.

#include <cstddef>
#include <string>
#include <string_view>

namespace disklore {

// One byte as the screen shows it: printable ASCII as itself, every control
// byte, DEL and byte with bit 7 set as ".".
inline char screen_char(unsigned char c) {
  return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
}

// The text mapped byte by byte.
std::string screen_text(std::string_view text);

// The text as "%-<width>s" lays it out in a column of `width`: blanks added
// up to the width, and a longer text cut at it, so that it never runs into
// the next row.
std::string screen_field(std::string_view text, size_t width);

}  // namespace disklore
