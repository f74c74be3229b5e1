#include "platform/drives/dos_search.h"

namespace disklore {

namespace {

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void fill_field(std::string_view part, char* field, size_t width) {
  for (size_t i = 0; i < part.size() && i < width; ++i) {
    if (part[i] == '*') {
      for (size_t j = i; j < width; ++j) field[j] = '?';
      return;
    }
    field[i] = upper(part[i]);
  }
}

}  // namespace

std::string fcb_form(std::string_view name) {
  std::string f(11, ' ');
  if (name == "." || name == "..") {
    f.replace(0, name.size(), name);
    return f;
  }
  size_t dot = name.find('.');
  fill_field(name.substr(0, dot), f.data(), 8);
  if (dot != std::string_view::npos) fill_field(name.substr(dot + 1), f.data() + 8, 3);
  return f;
}

bool dos_match(std::string_view pattern, std::string_view name) {
  std::string p = fcb_form(pattern), n = fcb_form(name);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace disklore
