#include "platform/host/archives/diz_text.h"

#include <utility>

namespace disklore::archives {

void CommentText::add_line(std::string_view line) {
  if (full_) return;
  std::string clean;
  for (char c : line) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\t')
      clean.push_back(' ');
    else if (b >= 0x20 && b != 0x7F)
      clean.push_back(c);
  }
  const size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return;
  const size_t last = clean.find_last_not_of(' ');
  if (!text_.empty()) text_.push_back(' ');
  text_.append(clean, first, last - first + 1);
  if (text_.size() < kLongestComment) return;
  full_ = true;
  text_.resize(kLongestComment);
  while (!text_.empty() && text_.back() == ' ') text_.pop_back();
}

std::string CommentText::take() {
  full_ = false;
  return std::exchange(text_, {});
}

std::string diz_comment(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  CommentText out;
  for (size_t at = 0; at < text.size() && !out.full();) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    out.add_line(text.substr(at, end - at));
    at = end + 1;
  }
  return out.take();
}

}  // namespace disklore::archives
