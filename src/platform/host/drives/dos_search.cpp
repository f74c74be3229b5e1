#include "platform/host/drives/dos_search.h"

#include "platform/dos_chars.h"

namespace disklore {

namespace {

void fill_field(std::string_view part, char* field, size_t width) {
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      for (size_t j = i; j < width; ++j) field[j] = '?';
      return;
    }
    field[i] = upcase(part[i]);
  }
}

void fill_fcb(std::string_view name, char* f) {
  for (size_t i = 0; i < 11; ++i) f[i] = ' ';
  if (name == "." || name == "..") {
    for (size_t i = 0; i < name.size(); ++i) f[i] = '.';
    return;
  }
  size_t dot = name.find('.');
  fill_field(name.substr(0, dot), f, 8);
  if (dot != std::string_view::npos) fill_field(name.substr(dot + 1), f + 8, 3);
}

}  // namespace

std::string fcb_form(std::string_view name) {
  std::string f(11, ' ');
  fill_fcb(name, f.data());
  return f;
}

bool dos_match_fcb(std::string_view pattern11, std::string_view name) {
  char n[11];
  fill_fcb(name, n);
  for (size_t i = 0; i < 11 && i < pattern11.size(); ++i)
    if (pattern11[i] != '?' && pattern11[i] != n[i]) return false;
  return true;
}

bool dos_match(std::string_view pattern, std::string_view name) {
  return dos_match_fcb(fcb_form(pattern), name);
}

}  // namespace disklore
