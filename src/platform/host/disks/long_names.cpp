#include "platform/host/disks/long_names.h"

#include "platform/cp437.h"
#include "platform/screen_text.h"

namespace disklore {

void append_cp437(std::string& out, char32_t c) {
  if (c >= 0x20 && c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return;
  }
  const uint8_t b = c >= 0x80 ? cp437_byte(c) : 0;
  out.push_back(b ? static_cast<char>(b) : '?');
}

std::string cp437_from_utf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t at = 0; at < utf8.size();) {
    char32_t c = 0;
    const size_t n = utf8_char(utf8, at, &c);
    if (n == 0) {
      out.push_back('?');
      ++at;
      continue;
    }
    if (c < 0x80)
      out.push_back(static_cast<char>(c));  // control bytes too: a reader may refuse them
    else
      append_cp437(out, c);
    at += n;
  }
  return out;
}

std::string cp437_from_ucs2(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000)
      ++i;  // the pair stands for one character
    append_cp437(out, u);
  }
  return out;
}

std::string cp437_from_ucs2be(const uint8_t* bytes, size_t units) {
  std::u16string u(units, u'\0');
  for (size_t i = 0; i < units; ++i)
    u[i] = static_cast<char16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
  return cp437_from_ucs2(u);
}

}  // namespace disklore
