#pragma once
// Upper case as DOS folds names: the ASCII letters only, every other byte as
// it is (a name's code page 437 letters keep their case).

#include <string>
#include <string_view>

namespace disklore {

constexpr char upcase(int c) {
  return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
}

inline std::string upcased(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = upcase(static_cast<unsigned char>(c));
  return u;
}

// Two names equal but for the case of their ASCII letters, as DOS finds a
// file whatever the case it was typed in.
constexpr bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upcase(static_cast<unsigned char>(a[i])) != upcase(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace disklore
