#include "platform/host/archives/member.h"

#include <ctime>

#include "platform/cp437.h"

namespace disklore::archives {

std::vector<std::string> member_names(const std::string& path) {
  std::vector<std::string> out;
  std::string part;
  auto close = [&] {
    if (!part.empty() && part != ".") out.push_back(part);
    part.clear();
  };
  for (char c : path) {
    if (c == '/' || c == '\\')
      close();
    else
      part.push_back(c);
  }
  close();
  return out;
}

bool sound_member_path(const std::string& path) {
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  const std::vector<std::string> names = member_names(path);
  if (names.empty() || names.size() - 1 > kMostMemberFolders) return false;
  for (const std::string& n : names)
    if (n == "..") return false;
  return true;
}

std::string cp437_from_utf8(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    const size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    char32_t c = n == 4 ? b & 0x07 : n == 3 ? b & 0x0F : b & 0x1F;
    bool sound = n != 0 && i + n <= utf8.size();
    for (size_t k = 1; sound && k < n; ++k) {
      const auto t = static_cast<unsigned char>(utf8[i + k]);
      sound = (t & 0xC0) == 0x80;
      c = c << 6 | (t & 0x3F);
    }
    const uint8_t in437 = sound ? cp437_byte(c) : 0;
    out.push_back(in437 ? static_cast<char>(in437) : '?');
    i += sound ? n : 1;
  }
  return out;
}

void dos_date_time(int64_t seconds, uint16_t* date, uint16_t* time) {
  const auto t = static_cast<time_t>(seconds);
  struct tm tm {};
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    *date = (0 << 9) | (1 << 5) | 1;
    *time = 0;
    return;
  }
  if (tm.tm_year > 207) {
    *date = static_cast<uint16_t>(127 << 9 | 12 << 5 | 31);
    *time = static_cast<uint16_t>(23 << 11 | 59 << 5 | 29);
    return;
  }
  *date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
  *time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

}  // namespace disklore::archives
