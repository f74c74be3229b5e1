#include "platform/console.h"

#include <string>

#include "platform/format_text.h"

namespace disklore {

namespace {

// What DOS 01h shows of a byte it echoes: printable characters and the few
// control characters a terminal treats alike (bell, backspace, tab, CR).
bool echoes(uint8_t b) {
  return (b >= 0x20 && b < 0x7F) || b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0D;
}

}  // namespace

int Console::read_noecho() {
  if (pending_scan_) {
    uint8_t s = *pending_scan_;
    pending_scan_.reset();
    return s;
  }
  Key k = next_typed_key();
  if (k.is_extended()) pending_scan_ = k.scan;
  return k.ch;
}

int Console::read_echo() {
  int b = read_noecho();
  if (echoes(static_cast<uint8_t>(b))) {
    char c = static_cast<char>(b);
    write(std::string_view(&c, 1));
  }
  return b;
}

uint16_t Console::read_bios() {
  // The next whole key. A scan code still owed to the byte reads stays for
  // them, as DOS keeps it in its console driver, out of the BIOS's sight:
  // given here it would be a character never typed (F1's 3Bh a ";" in a
  // comment).
  return next_typed_key().bios();
}

uint16_t Console::read_screen_key() {
  return next_key().bios();
}

Key Console::next_typed_key() {
  for (;;)
    if (Key k = next_key(); !k.is_window_change()) return k;
}

void Console::printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprintf(format, args);
  va_end(args);
}

void Console::vprintf(const char* format, va_list args) {
  format_text(format, args, [this](std::string_view text) { write(text); });
}

void Console::write_device(std::string_view bytes) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\f') continue;
    out += shown(bytes.substr(start, i - start));
    if (i < bytes.size()) out.push_back(bytes[i]);
    start = i + 1;
  }
  write(out);
}

}  // namespace disklore
