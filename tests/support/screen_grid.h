#pragma once
// The 24 by 80 screen as a terminal shows what the program writes, for unit
// tests: printable bytes, CR, LF (a new line at column 1, as the terminal's
// line discipline adds the CR), BS, the bell (counted), and the ANSI
// sequences the program uses: ESC[H and ESC[r;cH (cursor), ESC[nA/B/C/D,
// ESC[2J (clear, with the home the console adds), ESC[K (erase to the end of
// the line), ESC[1m and ESC[0m (bold). Writing past column 80 wraps as a
// terminal of today does (the wrap waits for the next printable byte); a
// new line below row 24 scrolls the screen. The scroll window of the BIOS
// comes through scroll(). A sequence it does not know is counted, so that a
// test can insist there was none.
//
//   ScreenGrid grid;
//   t.console.show_on(&grid);   // every byte and scroll of the console
//   ... run the dialogue ...
//   EXPECT_EQ(grid.row(0), "DISKLORE ...");   // trailing blanks left out

#include <array>
#include <string>
#include <string_view>

namespace disklore::test {

class ScreenGrid {
 public:
  static constexpr int kRows = 24;
  static constexpr int kCols = 80;

  ScreenGrid();

  void feed(std::string_view bytes);
  // BIOS INT 10h 06h: rows top..bottom (0-based) up by `lines`; 0 clears.
  void scroll(int top, int bottom, int lines);

  // Row r (0-based) without its trailing blanks; all of it with `full`.
  std::string row(int r, bool full = false) const;
  // The rows that hold anything, each without trailing blanks, joined by
  // "\n", trailing empty rows left out.
  std::string text() const;
  bool bold(int r, int c) const { return cells_[r][c].bold; }
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  int bells() const { return bells_; }
  int unknown_sequences() const { return unknown_; }

 private:
  struct Cell {
    char ch = ' ';
    bool bold = false;
  };
  void put(char c);
  void new_line();
  void sequence(char final, std::string_view params);
  void clear_rows(int top, int bottom);

  std::array<std::array<Cell, kCols>, kRows> cells_{};
  int row_ = 0, col_ = 0;
  bool wrap_pending_ = false;
  bool bold_ = false;
  int bells_ = 0, unknown_ = 0;
  // A sequence being read: 0 none, 1 after ESC, 2 after ESC [.
  int state_ = 0;
  std::string params_;
};

}  // namespace disklore::test
