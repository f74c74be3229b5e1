#include "comments/screen_field.h"

namespace disklore {

std::string screen_field(std::string_view text, size_t width, ScreenCharset charset) {
  std::string laid(text.substr(0, width));
  laid.resize(width, ' ');
  return screen_text(laid, charset);
}

}  // namespace disklore
