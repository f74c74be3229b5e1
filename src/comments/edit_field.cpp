#include "comments/edit_field.h"

#include <cstdio>

#include "comments/screen_field.h"

namespace disklore {

void inschar(std::string& text, char c, size_t pos, size_t length) {
  if (pos > text.size() || pos >= length) return;
  text.insert(text.begin() + static_cast<std::ptrdiff_t>(pos), c);
  if (text.size() > length) text.resize(length);
}

std::string cursor_to(int row, int column) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\x1b[%u;%uH", static_cast<unsigned>(row),
                static_cast<unsigned>(column));
  return buf;
}

std::string cursor_to(const EditField& f) {
  return cursor_to(f.row, f.column());
}

namespace {

// The text from the cursor on, a blank over the character that moved off
// its end, and the cursor back: what BS and DEL print.
std::string redraw_from_cursor(const EditField& f) {
  return cursor_to(f) + screen_text(std::string_view(f.text).substr(f.pos), f.charset) + " " +
         cursor_to(f);
}

}  // namespace

std::string field_type(EditField& f, char c, TypeMode mode) {
  if (f.pos > kFieldSize - 1) return std::string(1, kBell);
  std::string out;
  if (mode == TypeMode::kInsert) {
    inschar(f.text, c, f.pos, kFieldSize);
    out = screen_text(std::string_view(f.text).substr(f.pos), f.charset) +
          cursor_to(f.row, f.column() + 1);
  } else {
    if (f.at_end())
      f.text.push_back(c);
    else
      f.text[f.pos] = c;
    out += screen_text(std::string_view(&c, 1), f.charset);
  }
  ++f.pos;
  return out;
}

std::string field_backspace(EditField& f) {
  if (f.pos == 0) return {};
  --f.pos;
  f.text.erase(f.pos, 1);
  return redraw_from_cursor(f);
}

std::string field_delete(EditField& f) {
  if (f.at_end()) return {};
  f.text.erase(f.pos, 1);
  return redraw_from_cursor(f);
}

std::string field_left(EditField& f) {
  if (f.pos > 0) --f.pos;
  return cursor_to(f);
}

std::string field_right(EditField& f) {
  if (!f.at_end()) ++f.pos;
  return cursor_to(f);
}

std::string field_fill(EditField& f, std::string_view from) {
  f.text.assign(from.substr(0, kFieldSize));
  f.pos = f.text.size();
  return cursor_to(f.row, kFieldColumn) + screen_text(f.text, f.charset) + "\x1b[K";
}

}  // namespace disklore
