#include "patterns/fnparse.h"

#include <string_view>

#include "platform/console.h"
#include "prompts/prompts.h"

namespace disklore {

namespace {

constexpr uint16_t kLineSize = 13;  // 12 characters and the terminator
constexpr size_t kNameSize = 9;     // 8 characters and the terminator
constexpr size_t kExtSize = 4;      // 3 characters and the terminator

// The first `limit` characters of `text`, ending just after a "*" (nothing
// after one is ever looked at) or, when `stop_at_dot`, just before a ".".
std::string_view cut_pattern(std::string_view text, size_t limit, bool stop_at_dot) {
  text = text.substr(0, limit);
  for (size_t i = 0; i < text.size(); ++i) {
    if (stop_at_dot && text[i] == '.') return text.substr(0, i);
    if (text[i] == '*') return text.substr(0, i + 1);
  }
  return text;
}

}  // namespace

void split_file_spec(std::string_view typed, std::string* name, std::string* ext) {
  name->assign(cut_pattern(typed, kNameSize - 1, true));
  ext->clear();
  size_t dot = typed.find('.');
  if (dot != std::string_view::npos)
    ext->assign(cut_pattern(typed.substr(dot + 1), kExtSize - 1, false));
}

int fnparse(Context& ctx, std::string* name, std::string* ext) {
  Line line = getname(ctx, kLineSize);
  if (!line) return 1;
  // The two pattern buffers, counted as the fields they fill.
  Owned<std::string> name_buf = make_owned_sized<std::string>(ctx.core(), kNameSize);
  Owned<std::string> ext_buf =
      name_buf ? make_owned_sized<std::string>(ctx.core(), kExtSize) : Owned<std::string>();
  if (!name_buf || !ext_buf) {
    ctx.con().printf("%cOut of core in fnparse\n", kBell);
    return 1;
  }
  split_file_spec(*line, &*name_buf, &*ext_buf);
  *name = std::move(*name_buf);
  *ext = std::move(*ext_buf);
  return 0;
}

}  // namespace disklore
