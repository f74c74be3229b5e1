#include "platform/host/archives/member.h"

#include <ctime>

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
