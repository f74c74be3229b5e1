#pragma once
// A headless terminal (24 x 80 unless told) for whole-program tests: what the program
// writes goes in, the screen as a user would see it comes out, and keys are
// turned into the bytes an xterm sends for them.

#include <string>
#include <string_view>
#include <utility>

#include "platform/keys.h"

struct VTerm;
struct VTermScreen;

namespace disklore::e2e {

class Screen {
 public:
  // `utf8` false: an 8-bit terminal, on which 80h-9Fh are C1 controls
  // (9Bh the CSI) and every other byte one character.
  explicit Screen(int rows = 24, int cols = 80, bool utf8 = true);
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void feed(std::string_view bytes);
  // The window resized: what no longer fits is lost, as a terminal without
  // reflow loses it.
  void resize(int rows, int cols);

  int rows() const { return rows_; }
  // One row (0-based), trailing blanks left off.
  std::string row(int r) const;
  // Every row, each ending in "\n".
  std::string text() const;
  bool contains(std::string_view s) const { return text().find(s) != std::string::npos; }
  // The cursor, 0-based row and column.
  std::pair<int, int> cursor() const;
  bool bold(int r, int c) const;
  // The window title last set (OSC 0 or 2); empty until one is.
  const std::string& title() const { return title_; }

  // The bytes an xterm sends for `key`; empty for a key it has no form for.
  std::string key_bytes(Key key);

 private:
  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* screen_;
  std::string sent_;  // what the terminal emulator answers with
  std::string title_;
};

}  // namespace disklore::e2e
