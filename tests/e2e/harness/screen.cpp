#include "harness/screen.h"

#include <vterm.h>

namespace disklore::e2e {

namespace {

void collect(const char* s, size_t len, void* user) {
  static_cast<std::string*>(user)->append(s, len);
}

void put_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | ((c >> 12) & 0x0F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

int set_property(VTermProp prop, VTermValue* value, void* user) {
  if (prop == VTERM_PROP_TITLE && value->string) *static_cast<std::string*>(user) = value->string;
  return 1;
}

// The terminal's name for an extended key; VTERM_KEY_NONE when it has none.
VTermKey vterm_key(uint8_t s) {
  if (s >= scan::kF1 && s <= scan::kF10) return VTermKey(VTERM_KEY_FUNCTION(1 + s - scan::kF1));
  switch (s) {
    case scan::kF11:
      return VTermKey(VTERM_KEY_FUNCTION(11));
    case scan::kF12:
      return VTermKey(VTERM_KEY_FUNCTION(12));
    case scan::kHome:
      return VTERM_KEY_HOME;
    case scan::kEnd:
      return VTERM_KEY_END;
    case scan::kUp:
      return VTERM_KEY_UP;
    case scan::kDown:
      return VTERM_KEY_DOWN;
    case scan::kLeft:
      return VTERM_KEY_LEFT;
    case scan::kRight:
      return VTERM_KEY_RIGHT;
    case scan::kPgUp:
      return VTERM_KEY_PAGEUP;
    case scan::kPgDn:
      return VTERM_KEY_PAGEDOWN;
    case scan::kInsert:
      return VTERM_KEY_INS;
    case scan::kDelete:
      return VTERM_KEY_DEL;
    default:
      return VTERM_KEY_NONE;
  }
}

}  // namespace

Screen::Screen(int rows, int cols, bool utf8)
    : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, collect, &sent_);
  screen_ = vterm_obtain_screen(vt_);
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = set_property;
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, &title_);
  vterm_screen_reset(screen_, 1);
}

Screen::~Screen() {
  vterm_free(vt_);
}

void Screen::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
}

void Screen::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string Screen::row(int r) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
    if (cell.width == 0) continue;  // the right half of a wide character
    put_utf8(out, cell.chars[0] ? cell.chars[0] : ' ');
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Screen::text() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += row(r) + "\n";
  return out;
}

std::pair<int, int> Screen::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row, pos.col};
}

bool Screen::bold(int r, int c) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
  return cell.attrs.bold != 0;
}

std::string Screen::key_bytes(Key key) {
  sent_.clear();
  if (key.is_break()) return "\x03";  // Ctrl-C
  if (key == Key::extended(scan::kCtrlAt)) return std::string(1, '\0');
  if (key.is_extended()) {
    VTermKey k = vterm_key(key.scan);
    if (k != VTERM_KEY_NONE) vterm_keyboard_key(vt_, k, VTERM_MOD_NONE);
    return sent_;
  }
  switch (key.ch) {
    case 0x0D:
      vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
      break;
    case 0x08:
      vterm_keyboard_key(vt_, VTERM_KEY_BACKSPACE, VTERM_MOD_NONE);
      break;
    case 0x09:
      vterm_keyboard_key(vt_, VTERM_KEY_TAB, VTERM_MOD_NONE);
      break;
    case 0x1B:
      vterm_keyboard_key(vt_, VTERM_KEY_ESCAPE, VTERM_MOD_NONE);
      break;
    default:
      if (key.ch >= 0x20 && key.ch < 0x7F)
        vterm_keyboard_unichar(vt_, key.ch, VTERM_MOD_NONE);
      else
        sent_.push_back(static_cast<char>(key.ch));  // control characters as they are
      break;
  }
  return sent_;
}

}  // namespace disklore::e2e
