// What the terminal console's translations look like on a terminal: its
// output read back through the headless terminal.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/screen.h"
#include "platform/host/terminal/terminal_console.h"

namespace disklore::e2e {
namespace {

// The console writing into a pipe, and a screen showing what came out.
struct Shown {
  Shown() {
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    console = std::make_unique<TerminalConsole>(in[0], out[1]);
  }
  ~Shown() {
    console.reset();
    for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
  }
  const Screen& show() {
    console->flush();
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0)
      screen.feed(std::string_view(buf, static_cast<size_t>(n)));
    return screen;
  }
  // Rows 1..24 labelled with their numbers.
  void fill() {
    for (int r = 1; r <= 24; ++r) {
      char line[32];
      std::snprintf(line, sizeof line, "\x1b[%d;1Hrow %d", r, r);
      console->write(line);
    }
  }
  int in[2], out[2];
  std::unique_ptr<TerminalConsole> console;
  Screen screen;
};

TEST(ScreenOutput, EraseDisplayLeavesTheCursorHome) {
  Shown s;
  s.console->write("\x1b[5;7Hxx\x1b[2Jtitle");
  const Screen& sc = s.show();
  EXPECT_EQ(sc.row(0), "title");
  EXPECT_EQ(sc.row(4), "");
}

TEST(ScreenOutput, ScrollWindowMovesOnlyItsRows) {
  Shown s;
  s.fill();
  s.console->write("\x1b[3;5H");
  s.console->scroll_window(14, 22, 1);  // rows 15 to 23, one line up
  const Screen& sc = s.show();
  for (int r = 0; r < 14; ++r) EXPECT_EQ(sc.row(r), "row " + std::to_string(r + 1));
  for (int r = 14; r < 22; ++r) EXPECT_EQ(sc.row(r), "row " + std::to_string(r + 2));
  EXPECT_EQ(sc.row(22), "") << "the new bottom row of the window is blank";
  EXPECT_EQ(sc.row(23), "row 24") << "the row below the window stays";
  EXPECT_EQ(sc.cursor(), std::make_pair(2, 4)) << "the cursor stays where it was";
}

TEST(ScreenOutput, ScrollWindowByZeroClearsIt) {
  Shown s;
  s.fill();
  s.console->write("\x1b[24;10H");
  s.console->scroll_window(14, 22, 0);
  const Screen& sc = s.show();
  EXPECT_EQ(sc.row(13), "row 14");
  for (int r = 14; r <= 22; ++r) EXPECT_EQ(sc.row(r), "") << r;
  EXPECT_EQ(sc.row(23), "row 24");
  EXPECT_EQ(sc.cursor(), std::make_pair(23, 9));
}

}  // namespace
}  // namespace disklore::e2e
