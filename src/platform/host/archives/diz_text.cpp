#include "platform/host/archives/diz_text.h"

namespace disklore::archives {

std::string diz_comment(std::string_view text) {
  std::string out, line;
  auto end_line = [&] {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos) {
      const size_t last = line.find_last_not_of(' ');
      if (!out.empty()) out.push_back(' ');
      out.append(line, first, last - first + 1);
    }
    line.clear();
  };
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0x1A) break;
    if (c == '\n' || c == '\r') {
      end_line();
    } else if (c == '\t') {
      line.push_back(' ');
    } else if (c >= 0x20 && c != 0x7F) {
      line.push_back(ch);
    }
    if (out.size() > kLongestComment) break;
  }
  end_line();
  if (out.size() > kLongestComment) out.resize(kLongestComment);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace disklore::archives
