#include "find/quiet_platform.h"

#include <exception>

namespace disklore {

Key QuietConsole::next_key() {
  return Key::plain('\r');
}

// Nothing the find runs ends the program; should it ever, it ends here.
void EndingProcess::exit(int, std::string_view) {
  std::terminate();
}

}  // namespace disklore
