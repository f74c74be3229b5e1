#include "export/export_text.h"

#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace disklore {

namespace {

// What each byte is in a field: most go out as they are; the others are
// looked at one by one.
enum Kind : uint8_t { kPlain, kQuote, kComma, kBackslash, kControl, kHigh };

// Made once: an export converts every byte of every name and text.
struct ByteTable {
  std::array<Kind, 256> kind{};
  std::array<std::string, 256> glyph;  // the UTF-8 of what the screen showed
  ByteTable() {
    for (int b = 0; b < 256; ++b) {
      append_utf8(glyph[b], cp437_char(static_cast<uint8_t>(b)));
      kind[b] = b < 0x20 || b == 0x7F ? kControl : b >= 0x80 ? kHigh : kPlain;
    }
    kind['"'] = kQuote;
    kind[','] = kComma;
    kind['\\'] = kBackslash;
  }
};

const ByteTable& byte_table() {
  static const ByteTable table;
  return table;
}

// The length of the run of bytes at the start of `bytes` that go out as
// they are in a field of either format.
size_t plain_run(const ByteTable& t, std::string_view bytes) {
  size_t n = 0;
  while (n < bytes.size() && t.kind[static_cast<uint8_t>(bytes[n])] == kPlain) ++n;
  return n;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view bytes) {
  const ByteTable& t = byte_table();
  const size_t start = out.size();
  bool quoted = false;
  while (!bytes.empty()) {
    const size_t n = plain_run(t, bytes);
    out.append(bytes.data(), n);
    if (n == bytes.size()) break;
    const auto b = static_cast<uint8_t>(bytes[n]);
    bytes.remove_prefix(n + 1);
    switch (t.kind[b]) {
      case kQuote:
        out += "\"\"";
        quoted = true;
        break;
      case kComma:
        out.push_back(',');
        quoted = true;
        break;
      default:
        out += t.glyph[b];
    }
  }
  // Rare: the quotes go round what was written.
  if (quoted) {
    out.insert(start, 1, '"');
    out.push_back('"');
  }
}

void append_json_string(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  const ByteTable& t = byte_table();
  out.push_back('"');
  while (!bytes.empty()) {
    const size_t n = plain_run(t, bytes);
    out.append(bytes.data(), n);
    if (n == bytes.size()) break;
    const auto b = static_cast<uint8_t>(bytes[n]);
    bytes.remove_prefix(n + 1);
    switch (t.kind[b]) {
      case kQuote:
        out += "\\\"";
        break;
      case kBackslash:
        out += "\\\\";
        break;
      case kControl:
        switch (b) {
          case '\b':
            out += "\\b";
            break;
          case '\f':
            out += "\\f";
            break;
          case '\n':
            out += "\\n";
            break;
          case '\r':
            out += "\\r";
            break;
          case '\t':
            out += "\\t";
            break;
          default:
            out += "\\u00";
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 0xF]);
        }
        break;
      default:
        out += t.glyph[b];
    }
  }
  out.push_back('"');
}

}  // namespace disklore
