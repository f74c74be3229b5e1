#pragma once
// The two edit fields of the add-comments screen, the new comment on row 12
// and the new category on row 13: at most 64 characters each, edited from
// column 14 with the cursor at a position 0..64 of the text. Each editing
// step changes the field and gives back the few bytes that bring the screen
// in step with it, so that a key costs one small write.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/screen_text.h"
#include "prompts/prompts.h"

namespace disklore {

inline constexpr size_t kFieldSize = 64;
inline constexpr int kFieldColumn = 14;  // screen column of position 0

enum class TypeMode { kOvertype, kInsert };

// Puts `c` at `pos` of a text of at most `length` characters: the
// characters from `pos` on move one place right, and one pushed past
// `length` - 1 is lost.
void inschar(std::string& text, char c, size_t pos, size_t length);

struct EditField {
  EditField(int screen_row, ScreenCharset cs) : row(screen_row), charset(cs) {}
  std::string text;
  size_t pos = 0;
  int row;
  ScreenCharset charset;  // how the screen shows the typed bytes

  int column() const { return kFieldColumn + static_cast<int>(pos); }
  bool at_end() const { return pos >= text.size(); }
};

// "\x1b[row;colH": the cursor to the field's position.
std::string cursor_to(const EditField& f);
std::string cursor_to(int row, int column);

// A typed character (control characters included, stored as typed): the
// bell when the field is full at the cursor, else the character in, by
// `mode`, and the cursor one place on.
std::string field_type(EditField& f, char c, TypeMode mode);
// BS: the character left of the cursor out; nothing at position 0.
std::string field_backspace(EditField& f);
// DEL: the character at the cursor out; nothing at the end of the text.
std::string field_delete(EditField& f);
// LEFT and RIGHT: one place, never before 0 or past the end of the text.
std::string field_left(EditField& f);
std::string field_right(EditField& f);
// PF1, PF2: the field becomes a copy of `from`, its first 64 characters
// when it is longer (only a loaded database can hold such a text), with
// the cursor at the end; the row drawn anew.
std::string field_fill(EditField& f, std::string_view from);

}  // namespace disklore
