#pragma once
// Texts from outside the editor's own strings (the catalogue's names, paths,
// comments and categories, and what the user types into a field) as the
// screen shows them: as the console shows outside text (code page 437
// characters, never a command to the terminal), each byte one column. The
// field keeps the bytes as typed; only the screen sees them mapped.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/screen_text.h"

namespace disklore {

// One byte of a viewed file as the viewer shows it: printable ASCII as
// itself, every control byte, DEL and byte with bit 7 set as ".".
inline char screen_char(unsigned char c) {
  return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
}

// The text as "%-<width>s" lays it out in a column of `width`, counted in
// its bytes (one column each) before they are mapped: blanks added up to
// the width, and a longer text cut at it, so that it never runs into the
// next row.
std::string screen_field(std::string_view text, size_t width, ScreenCharset charset);

}  // namespace disklore
