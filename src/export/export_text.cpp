#include "export/export_text.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/cp437.h"

namespace disklore {

namespace {

// What one byte becomes in a field: up to 6 bytes (\u001b), kept with their
// count so that a byte is written with one copy of fixed size.
struct Rep {
  std::array<char, 7> bytes{};
  uint8_t size = 0;
};

// Made once: an export converts every byte of every name and text. `plain`
// marks the bytes that go out as they are in either format.
struct ByteTable {
  std::array<bool, 256> plain{};
  std::array<Rep, 256> csv{}, json{};
  std::array<Rep, 256> csv_host{}, json_host{};  // bytes of 80h and above as they are
  ByteTable() {
    for (int b = 0; b < 256; ++b) {
      const bool control = b < 0x20 || b == 0x7F;
      plain[b] = !control && b < 0x80 && b != '"' && b != ',' && b != '\\';
      std::string glyph;
      append_utf8(glyph, cp437_char(static_cast<uint8_t>(b)));
      if (b < 0x80 && !control) glyph.assign(1, static_cast<char>(b));
      set(csv[b], glyph);
      set(json[b], control ? json_escape(b) : glyph);
    }
    set(csv['"'], "\"\"");
    set(json['"'], "\\\"");
    set(json['\\'], "\\\\");
    csv_host = csv;
    json_host = json;
    for (int b = 0x80; b < 256; ++b) {
      set(csv_host[b], std::string(1, static_cast<char>(b)));
      set(json_host[b], std::string(1, static_cast<char>(b)));
    }
  }
  static void set(Rep& r, const std::string& s) {
    std::memcpy(r.bytes.data(), s.data(), s.size());
    r.size = static_cast<uint8_t>(s.size());
  }
  static std::string json_escape(int b) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (b) {
      case '\b':
        return "\\b";
      case '\f':
        return "\\f";
      case '\n':
        return "\\n";
      case '\r':
        return "\\r";
      case '\t':
        return "\\t";
      default:
        return std::string("\\u00") + kHex[b >> 4] + kHex[b & 0xF];
    }
  }
};

const ByteTable& table() {
  static const ByteTable t;
  return t;
}

// The length of the run of bytes at the start of `bytes` that go out as
// they are in a field of either format.
size_t plain_run(const ByteTable& t, std::string_view bytes) {
  size_t n = 0;
  while (n < bytes.size() && t.plain[static_cast<uint8_t>(bytes[n])]) ++n;
  return n;
}

// Every byte from `bytes` on by the table `reps`, at `p`.
char* put_reps(char* p, std::string_view bytes, const std::array<Rep, 256>& reps) {
  for (char c : bytes) {
    const Rep& r = reps[static_cast<uint8_t>(c)];
    std::memcpy(p, r.bytes.data(), sizeof r.bytes);  // fixed size: one move
    p += r.size;
  }
  return p;
}

template <class Put>
void append_with(std::string& out, size_t most, Put put) {
  const size_t at = out.size();
  out.resize(at + most + sizeof(Rep::bytes));
  char* end = put(out.data() + at);
  out.resize(static_cast<size_t>(end - out.data()));
}

char* put_csv_with(char* p, std::string_view bytes, const std::array<Rep, 256>& reps) {
  const ByteTable& t = table();
  const size_t n = plain_run(t, bytes);
  if (n == bytes.size()) {
    if (n > 0) std::memcpy(p, bytes.data(), n);
    return p + n;
  }
  std::memcpy(p, bytes.data(), n);
  bool quoted = false;
  for (char c : bytes.substr(n)) quoted = quoted || c == '"' || c == ',';
  if (quoted) {
    *p = '"';
    std::memmove(p + 1, bytes.data(), n);
    ++p;
  }
  p = put_reps(p + n, bytes.substr(n), reps);
  if (quoted) *p++ = '"';
  return p;
}

char* put_json_with(char* p, std::string_view bytes, const std::array<Rep, 256>& reps) {
  const ByteTable& t = table();
  *p++ = '"';
  // The plain bytes copied as they are scanned: a name is a few bytes, too
  // short for a call of the C library to pay.
  size_t n = 0;
  for (; n < bytes.size(); ++n) {
    const char c = bytes[n];
    if (!t.plain[static_cast<uint8_t>(c)]) break;
    p[n] = c;
  }
  p += n;
  if (n < bytes.size()) p = put_reps(p, bytes.substr(n), reps);
  *p++ = '"';
  return p;
}

constexpr uint64_t kOnes = 0x0101010101010101;
constexpr uint64_t kHighs = 0x8080808080808080;

// The high bit of each byte of `x` that is 0; exact up to the first such
// byte (the bytes above it may be marked wrongly), all this needs.
constexpr uint64_t zero_bytes(uint64_t x) {
  return (x - kOnes) & ~x & kHighs;
}

// The high bit of each byte of `x` that does not go out as it is: below
// 20h, 7Fh and above, a double quote, a comma or a backslash; exact up to
// the first one, as zero_bytes.
constexpr uint64_t unplain_bytes(uint64_t x) {
  return ((x - kOnes * 0x20) & ~x & kHighs) | (x & kHighs) | zero_bytes(x ^ (kOnes * 0x7F)) |
         zero_bytes(x ^ (kOnes * '"')) | zero_bytes(x ^ (kOnes * ',')) |
         zero_bytes(x ^ (kOnes * '\\'));
}

}  // namespace

char* put_name_field(char* p, const char* name, size_t size, bool json) {
  uint8_t word[8] = {};  // the bytes past a short field are NULs
  std::memcpy(word, name, size < 8 ? size : 8);
  const uint64_t marks = unplain_bytes(get_le64(word));
  const size_t n = marks == 0 ? 8 : static_cast<size_t>(std::countr_zero(marks)) / 8;
  // Plain bytes up to the NUL that ends the name: as they are. Else the
  // bytes to convert, up to that NUL, byte by byte.
  if (n >= size || name[n] != '\0') {
    const std::string_view whole(name, strnlen(name, size));
    return json ? put_json_string(p, whole) : put_csv_field(p, whole);
  }
  if (json) *p++ = '"';
  std::memcpy(p, word, 8);  // the room has the bytes to spare
  p += n;
  if (json) *p++ = '"';
  return p;
}

char* put_csv_field(char* p, std::string_view bytes) {
  return put_csv_with(p, bytes, table().csv);
}

char* put_json_string(char* p, std::string_view bytes) {
  return put_json_with(p, bytes, table().json);
}

void append_csv_host_field(std::string& out, std::string_view utf8) {
  append_with(out, most_csv_field(utf8.size()),
              [&](char* p) { return put_csv_with(p, utf8, table().csv_host); });
}

void append_json_host_string(std::string& out, std::string_view utf8) {
  append_with(out, most_json_string(utf8.size()),
              [&](char* p) { return put_json_with(p, utf8, table().json_host); });
}

void append_csv_field(std::string& out, std::string_view bytes) {
  append_with(out, most_csv_field(bytes.size()), [&](char* p) { return put_csv_field(p, bytes); });
}

void append_json_string(std::string& out, std::string_view bytes) {
  append_with(out, most_json_string(bytes.size()),
              [&](char* p) { return put_json_string(p, bytes); });
}

}  // namespace disklore
