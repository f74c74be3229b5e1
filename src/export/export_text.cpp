#include "export/export_text.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace disklore {

namespace {

// The UTF-8 of each byte's code page 437 character, made once: an export
// converts every byte of every name and text.
struct Utf8Table {
  std::array<std::string, 256> glyph;  // every byte as the screen showed it
  Utf8Table() {
    for (int b = 0; b < 256; ++b) append_utf8(glyph[b], cp437_char(static_cast<uint8_t>(b)));
  }
};

const Utf8Table& utf8_table() {
  static const Utf8Table table;
  return table;
}

bool is_control(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view bytes) {
  const Utf8Table& t = utf8_table();
  const bool quoted = bytes.find_first_of(",\"") != std::string_view::npos;
  if (quoted) out.push_back('"');
  for (char c : bytes) {
    if (c == '"') out.push_back('"');
    out += t.glyph[static_cast<uint8_t>(c)];
  }
  if (quoted) out.push_back('"');
}

void append_json_string(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  const Utf8Table& t = utf8_table();
  out.push_back('"');
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (!is_control(b)) {
      if (c == '"' || c == '\\') out.push_back('\\');
      out += t.glyph[b];
      continue;
    }
    out.push_back('\\');
    switch (c) {
      case '\b':
        out.push_back('b');
        break;
      case '\f':
        out.push_back('f');
        break;
      case '\n':
        out.push_back('n');
        break;
      case '\r':
        out.push_back('r');
        break;
      case '\t':
        out.push_back('t');
        break;
      default:
        out += "u00";
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
  }
  out.push_back('"');
}

}  // namespace disklore
