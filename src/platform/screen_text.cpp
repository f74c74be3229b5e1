#include "platform/screen_text.h"

#include <cstdint>

#include "platform/cp437.h"
#include "platform/dos_chars.h"

namespace disklore {

namespace {

bool printable_ascii(uint8_t b) {
  return b >= 0x20 && b < 0x7F;
}

bool plain(std::string_view s) {
  for (char c : s)
    if (!printable_ascii(static_cast<uint8_t>(c))) return false;
  return true;
}

}  // namespace

size_t utf8_char(std::string_view s, size_t at, char32_t* c) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[at + k]); };
  const uint8_t lead = b(0);
  size_t n = 0;
  char32_t cp = 0;
  if (lead < 0x80) {
    *c = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    cp = lead & 0x07;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(k) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *c = cp;
  return n;
}

std::string screen_text(std::string_view dos_text, ScreenCharset charset) {
  if (plain(dos_text)) return std::string(dos_text);
  std::string out;
  out.reserve(dos_text.size() * 3);
  for (char ch : dos_text) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (printable_ascii(b))
      out.push_back(ch);
    else if (charset == ScreenCharset::kUtf8)
      append_utf8(out, cp437_char(b));
    else
      out.push_back(b == 0 ? ' ' : '?');
  }
  return out;
}

std::string screen_host_text(std::string_view host_text, ScreenCharset charset) {
  if (plain(host_text)) return std::string(host_text);
  std::string out;
  out.reserve(host_text.size() * 3);
  for (size_t i = 0; i < host_text.size();) {
    char32_t c = 0;
    const size_t n = utf8_char(host_text, i, &c);
    if (n == 0) {
      out.push_back('?');
      ++i;
      continue;
    }
    const bool ascii = c < 0x80;
    if (ascii && printable_ascii(static_cast<uint8_t>(c)))
      out.push_back(static_cast<char>(c));
    else if (ascii && charset == ScreenCharset::kUtf8)
      append_utf8(out, cp437_char(static_cast<uint8_t>(c)));  // a control byte: its glyph
    else if (ascii || charset == ScreenCharset::kAscii || c < 0xA0)
      out.push_back('?');  // nothing to show it by, or a C1 control a terminal may obey
    else
      out.append(host_text, i, n);
    i += n;
  }
  return out;
}

std::optional<std::string> typed_argument(const std::string& arg, bool utf8, bool fold_letters) {
  if (!utf8) return upcased(arg);
  std::string out;
  for (size_t at = 0; at < arg.size();) {
    char32_t c = 0;
    const size_t n = utf8_char(arg, at, &c);
    if (n == 0) return std::nullopt;
    at += n;
    if (c < 0x80) {
      out.push_back(upcase(static_cast<int>(c)));
    } else if (const uint8_t b = cp437_byte(c)) {
      out.push_back(static_cast<char>(fold_letters ? cp437_upcase(b) : b));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace disklore
