#pragma once
// Long names as the media store them (UCS-2 in VFAT slots and on Joliet
// discs, UTF-8 on the host, in Rock Ridge and in archives), kept in code
// page 437: each character the code page has stays that character, any
// other becomes "?" (a control character in UCS-2 too; UTF-8 keeps them).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace disklore {

// Appends the code page 437 byte of `c`, or "?" when it has none.
void append_cp437(std::string& out, char32_t c);

// A UTF-8 name in code page 437: ASCII as it is, control characters
// included (the bytes they are in the code page, so that a name holding
// one can be refused as one); each other character as append_cp437 makes
// it, and a byte that starts no valid character "?".
std::string cp437_from_utf8(std::string_view utf8);

// UCS-2 code units in code page 437; a surrogate pair (a character beyond
// UCS-2 written in UTF-16) is one "?".
std::string cp437_from_ucs2(std::u16string_view units);

// `units` UCS-2 code units stored big-endian (Joliet), in code page 437.
std::string cp437_from_ucs2be(const uint8_t* bytes, size_t units);

}  // namespace disklore
