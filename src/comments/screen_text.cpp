#include "comments/screen_text.h"

namespace disklore {

std::string screen_text(std::string_view text) {
  std::string out(text.size(), ' ');
  for (size_t i = 0; i < text.size(); ++i)
    out[i] = screen_char(static_cast<unsigned char>(text[i]));
  return out;
}

std::string screen_field(std::string_view text, size_t width) {
  std::string out = screen_text(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace disklore
