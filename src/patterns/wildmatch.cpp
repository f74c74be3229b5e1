#include "patterns/wildmatch.h"

namespace disklore {

int wildmatch(const char* pattern, const char* field) {
  if (pattern == nullptr || field == nullptr) return 0;
  for (;;) {
    if (*pattern == '*') return 1;
    if (*pattern == '?') {
      // Stands for a missing character too once the field is used up.
      if (*field != '\0') ++field;
      ++pattern;
      continue;
    }
    if (*pattern != *field) return 0;
    if (*pattern == '\0') return 1;
    ++pattern;
    ++field;
  }
}

}  // namespace disklore
