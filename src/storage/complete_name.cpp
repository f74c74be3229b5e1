#include "storage/complete_name.h"

namespace disklore {

namespace {

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// Each directory name of a path cut to 8 characters.
std::string cut_directories(std::string_view dir) {
  std::string out;
  size_t run = 0;
  for (char c : dir) {
    if (is_separator(c)) {
      run = 0;
      out.push_back(c);
    } else if (run++ < 8) {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

NameParts split_name(std::string_view name) {
  NameParts p;
  if (name.size() > 1 && name[1] == ':') {
    p.drive = std::string(name.substr(0, 2));
    name.remove_prefix(2);
  }
  size_t last = name.find_last_of("\\/");
  if (last != std::string_view::npos) {
    p.dir = cut_directories(name.substr(0, last + 1));
    name.remove_prefix(last + 1);
  }
  size_t dot = name.find('.');
  p.base = std::string(name.substr(0, dot).substr(0, 8));
  if (dot != std::string_view::npos) p.ext = std::string(name.substr(dot).substr(0, 4));
  return p;
}

std::string complete_name(std::string_view typed, std::string_view fallback) {
  NameParts t = split_name(typed);
  NameParts d = split_name(fallback);
  std::string out;
  out += t.drive.empty() ? d.drive : t.drive;
  out += t.dir.empty() ? d.dir : t.dir;
  out += t.base.empty() ? d.base : t.base;
  out += t.ext.empty() ? d.ext : t.ext;
  return out;
}

}  // namespace disklore
