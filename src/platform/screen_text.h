#pragma once
// Text from outside the program as the screen shows it.
//
// Names and texts that come from a disk, a catalogue, a configuration file
// or the drive map may hold any byte; written to a terminal as they are, an
// ESC or a C1 control (9Bh is CSI on an 8-bit terminal) would act as a
// command: set the title, clear the screen, reset the terminal. So such
// text is mapped, byte for byte, to characters that can only be seen:
//
// - DOS text (labels, file and directory names, the catalogue's names, the
//   configuration): on a UTF-8 screen each byte is the code page 437
//   character the PC showed for it (cp437.h): the control bytes as their
//   glyphs (ESC as "←"), 80h-FFh as the letters and lines they were. On
//   any other screen, printable ASCII stays, 00h is a blank and every other
//   byte is "?".
// - The host's own text (drive map lines, paths of images and folders):
//   UTF-8. On a UTF-8 screen each whole printable character stays, control
//   bytes show as their code page 437 glyphs, and a byte of no valid
//   character (or a C1 control, even encoded) is "?". On any other screen
//   printable ASCII stays and every other character is one "?".
//
// Printable ASCII is always left as it is, so a plain name shows in
// exactly the bytes it holds.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace disklore {

// What the terminal takes bytes as, from the locale.
enum class ScreenCharset { kUtf8, kAscii };

std::string screen_text(std::string_view dos_text, ScreenCharset charset);

// The length of the UTF-8 character at `at` of `s`, and the character in
// *c; 0 when no valid sequence starts there (a stray byte, an overlong
// form, a surrogate, a sequence cut short).
size_t utf8_char(std::string_view s, size_t at, char32_t* c);

// A command-line argument as the keyboard would have typed it: code page
// 437 bytes, upper case (the code page's own letters too with
// `fold_letters`). Read as UTF-8 when `utf8`, else its bytes as they are;
// none when a character has no form in code page 437.
std::optional<std::string> typed_argument(const std::string& arg, bool utf8, bool fold_letters);
std::string screen_host_text(std::string_view host_text, ScreenCharset charset);

}  // namespace disklore
