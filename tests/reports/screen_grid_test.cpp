// The screen grid the listing and editor tests read the screen through.

#include "support/screen_grid.h"

#include <gtest/gtest.h>

#include <string>

namespace disklore::test {
namespace {

TEST(ScreenGrid, BytesAsATerminalShowsThem) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;
    int row, col;
  };
  const std::string row80(80, 'x');
  const Case cases[] = {
      {"LF starts the next line at column 1", "ab\ncd", "ab\ncd", 1, 2},
      {"CR returns, the text overwrites", "abc\rX", "Xbc", 0, 1},
      {"BS moves back, the blank rubs out", "abc\b \b", "ab", 0, 2},
      {"BS stops at column 1", "\b\bq", "q", 0, 1},
      {"the bell shows nothing", "a\ab", "ab", 0, 2},
      {"cursor to row and column", "\x1b[3;5Hz", "\n\n    z", 2, 5},
      {"home", "abc\x1b[Hz", "zbc", 0, 1},
      {"clear homes too", "abc\ndef\x1b[2Jz", "z", 0, 1},
      {"erase to the end of the line", "abcdef\x1b[1;3H\x1b[K", "ab", 0, 2},
      {"cursor left as getnum moves it", ": 0       \x1b[8D5", ": 5", 0, 3},
      {"80 columns fill a row; the wrap waits for the next byte", row80, row80, 0, 79},
      {"a full row and LF make no empty row", row80 + "\nq", row80 + "\nq", 1, 1},
      {"a full row and a byte wrap", row80 + "q", row80 + "\nq", 1, 1},
      {"a new line below row 24 scrolls", std::string(24, '\n') + "last",
       std::string(22, '\n') + "\nlast", 23, 4},
  };
  for (const Case& c : cases) {
    ScreenGrid g;
    g.feed(c.bytes);
    EXPECT_EQ(g.text(), c.text) << c.what;
    EXPECT_EQ(g.cursor_row(), c.row) << c.what;
    EXPECT_EQ(g.cursor_col(), c.col) << c.what;
    EXPECT_EQ(g.unknown_sequences(), 0) << c.what;
  }
}

TEST(ScreenGrid, BoldBellsAndUnknownSequences) {
  ScreenGrid g;
  g.feed("a\x1b[1mB\x1b[0mc\a\a\x1b[5n\x1b[?25l");
  EXPECT_FALSE(g.bold(0, 0));
  EXPECT_TRUE(g.bold(0, 1));
  EXPECT_FALSE(g.bold(0, 2));
  EXPECT_EQ(g.bells(), 2);
  EXPECT_EQ(g.unknown_sequences(), 2);
  EXPECT_EQ(g.text(), "aBc") << "an unknown sequence shows nothing";
}

TEST(ScreenGrid, ScrollWindowMovesOnlyItsRows) {
  ScreenGrid g;
  for (int r = 0; r < 6; ++r) g.feed(std::string(1, static_cast<char>('a' + r)) + "\n");
  g.scroll(1, 4, 2);
  EXPECT_EQ(g.text(), "a\nd\ne\n\n\nf");
  g.scroll(0, 2, 0);
  EXPECT_EQ(g.text(), "\n\n\n\n\nf");
}

}  // namespace
}  // namespace disklore::test
