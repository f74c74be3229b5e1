#pragma once
// Code page 437: the character the PC's screen showed for each byte. Its
// video hardware drew a glyph for every one of the 256, the control bytes
// included, so a name read from a disk or a catalogue always showed as
// characters, never acted on the screen.

#include <cstdint>
#include <string>

namespace disklore {

// The character shown for `b`: a blank for 00h, the glyphs of 01h-1Fh
// (smiling faces, card suits, arrows...), ASCII for 20h-7Eh, the house for
// 7Fh, and the letters, box lines and signs of 80h-FFh.
char32_t cp437_char(uint8_t b);

// The byte of 80h-FFh that shows as `c`: what the PC's keyboard gave for a
// letter or sign of its code page; 0 when it has none there (ASCII, and the
// glyphs of the control bytes, are typed as themselves).
uint8_t cp437_byte(char32_t c);

// The capital of `b` as a letter of code page 437: the ASCII letters, and
// each small letter of 80h-FFh whose capital the code page holds too (é 82h
// and É 90h, ç 87h and Ç 80h, ü, ä, å, æ, ö, ñ, and the Greek σ and φ);
// every other byte, a capital included, as it is. So two texts that differ
// only in case fold to the same bytes.
uint8_t cp437_upcase(uint8_t b);

// Appends `c` encoded in UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace disklore
