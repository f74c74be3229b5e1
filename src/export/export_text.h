#pragma once
// The texts of a catalogue (code page 437 bytes, as the PC wrote and showed
// them) as fields of the two export formats, in UTF-8. A hostile catalogue
// must not break a row or a line, nor drive a terminal the export is shown
// on:
// - CSV (RFC 4180) has no escape for a control character, so a control
//   byte is given as the character the PC's screen showed for it (a line
//   end as its glyph, not as a line end); a field holding a comma or a
//   double quote is quoted, its quotes doubled.
// - JSON escapes every control byte (\n, \t, \u001b...), and quotes and
//   backslashes, so the text comes back byte for byte.
//
// Each byte is converted through one table made at start-up. The put_
// forms write at a pointer into room the caller made (the most_ sizes, and
// 7 bytes more that a conversion may scribble past its end), for a record
// built in one piece; they return the end of what they wrote.

#include <cstddef>
#include <string>
#include <string_view>

namespace disklore {

// Appends `bytes` as one CSV field.
void append_csv_field(std::string& out, std::string_view bytes);

// Appends `bytes` as a JSON string, its quotes included.
void append_json_string(std::string& out, std::string_view bytes);

// The most bytes a field of `n` bytes can take: a box line is three bytes
// of UTF-8, a control byte in JSON six (\u001b), and the quotes.
constexpr size_t most_csv_field(size_t n) {
  return 3 * n + 2;
}
constexpr size_t most_json_string(size_t n) {
  return 6 * n + 2;
}
char* put_csv_field(char* p, std::string_view bytes);
char* put_json_string(char* p, std::string_view bytes);

// A file's name or extension (up to 8 or 3 bytes, NUL-filled, as
// FileRec holds them) as put_csv_field and put_json_string give it,
// `json` for the latter. A name of plain bytes, nearly every one, is
// tested 8 bytes at a time and copied in one move.
char* put_name_field(char* p, const char* name, size_t size, bool json);

// The same for the host's own text (a catalogue's path), UTF-8 already:
// its bytes of 80h and above go out as they are.
void append_csv_host_field(std::string& out, std::string_view utf8);
void append_json_host_string(std::string& out, std::string_view utf8);

}  // namespace disklore
