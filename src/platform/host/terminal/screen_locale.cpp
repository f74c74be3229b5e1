#include "platform/host/terminal/screen_locale.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>

namespace disklore::terminal {

namespace {

// Whether a locale's name says UTF-8 ("en_GB.UTF-8", "C.utf8"), installed
// or not.
bool names_utf8(std::string_view name) {
  std::string lower;
  for (char c : name)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The locale the user asked for by name: the first of LC_ALL, LC_CTYPE and
// LANG that is set.
std::string_view asked_locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

}  // namespace

ScreenCharset screen_charset() {
  // A name that says UTF-8, and the C locale, answer by themselves: the
  // locale is not loaded (its files read) to learn what its name says.
  const std::string_view asked = asked_locale();
  if (names_utf8(asked)) return ScreenCharset::kUtf8;
  if (asked.empty() || asked == "C" || asked == "POSIX") return ScreenCharset::kAscii;
  // The program itself runs in the "C" locale (its bytes are DOS bytes);
  // the user's locale is taken only for the question and put back at once.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    utf8 = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8 ? ScreenCharset::kUtf8 : ScreenCharset::kAscii;
}

}  // namespace disklore::terminal
