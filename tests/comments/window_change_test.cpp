// The add-comments screen and its viewer when the window changes size: the
// whole screen drawn again with what was typed, the small-screen message
// while the window is too small, and the keys typed meanwhile kept; and C
// started on a small window, which waits for it to grow or for a key.

#include <gtest/gtest.h>

#include <string>

#include "comment_screen_support.h"
#include "comments/addcom.h"
#include "support/fake_drives.h"
#include "support/memory_files.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

struct Editor {
  Editor() : t("", &drives, &files) {
    drives.insert('A', FakeDisk::labelled("WORK"));
    t.make_tables();
    build_small(t.ctx);
  }
  void run() { addcom(t.ctx, reports); }
  // Everything written after `from`, which must have been written.
  std::string after(const std::string& from) {
    const std::string& out = t.out();
    const size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << out;
    return at == std::string::npos ? std::string() : out.substr(at + from.size());
  }
  FakeDrives drives;
  MemoryFiles files;
  TestPlatform t;
  Reports reports;
};

const Shown kReadme{"WORK", "Root", "README", "", "", ""};
const std::string kEditRows = "\x1b[13;14H\x1b[K\x1b[12;14H\x1b[K";
const std::string kStart = all_files_selection() + screen_start() + shown(kReadme);

// The values of README as a redraw writes them: as shown, but the edit
// rows are not emptied.
std::string values(const Shown& s) {
  const std::string all = shown(s);
  return all.substr(0, all.size() - kEditRows.size());
}

std::string too_small(int cols, int rows) {
  return "\x1b[0m\x1b[H\x1b[2JThe comment editor needs a screen of 80 columns and 24 rows; "
         "this one has " +
         std::to_string(cols) + " by " + std::to_string(rows);
}

TEST(WindowChange, TheEditorDrawsItsWholeScreenAgainWithWhatWasTyped) {
  Editor e;
  e.t.console.feed("0<ret>ab<ret>c<left>");
  e.t.console.resize_to(ScreenSize{100, 30});
  e.t.console.feed("d<f10>");
  e.run();
  // The fixed texts and the key help, the values, both fields, the cursor
  // where it was in the active one; then the next key goes on from there.
  EXPECT_EQ(
      e.after(kStart + "ab\x1b[13;14Hc\x1b[13;14H"),
      screen_start() + values(kReadme) + "\x1b[13;14Hc\x1b[12;14Hab\x1b[13;14H" + "d" + kLeaving);
}

TEST(WindowChange, TheDirectionBackwardIsDrawnAgain) {
  Editor e;
  e.t.console.feed("0<ret><f8><resize><f10>");
  e.run();
  EXPECT_EQ(e.after("\x1b[4;42Hbackward\x1b[12;14H\x1b[1m"),
            screen_start() + values(kReadme) + "\x1b[0m\x1b[4;42Hbackward\x1b[1m" +
                "\x1b[13;14H\x1b[12;14H\x1b[12;14H" + kLeaving);
}

TEST(WindowChange, ATooSmallWindowShowsTheMessageUntilItGrowsAndNoKeyIsLost) {
  Editor e;
  e.t.console.feed("0<ret>ab");
  e.t.console.resize_to(ScreenSize{60, 20});
  e.t.console.feed("cd");  // typed while the window is too small
  e.t.console.resize_to(ScreenSize{70, 24});
  e.t.console.resize_to(ScreenSize{80, 24});
  e.t.console.feed("<f5><f10>");
  e.run();
  const std::string redrawn = too_small(60, 20) + too_small(70, 24) + screen_start() +
                              values(kReadme) + "\x1b[13;14H\x1b[12;14Hab\x1b[12;16H" + "cd";
  EXPECT_EQ(e.after(kStart + "ab").substr(0, redrawn.size()), redrawn);
  EXPECT_EQ(*e.t.ctx.db.file(0).comment, "abcd");
}

TEST(WindowChange, OtherReadsPassOverIt) {
  // At the selection prompt the change is no key: "0" still selects.
  Editor e;
  e.t.console.feed("<resize>0<resize><ret><f10>");
  e.run();
  EXPECT_EQ(e.t.out().substr(0, kStart.size()), kStart);
}

const std::string kContinue =
    "\x1b[24;21H\x1b[1mPF10 to return, any other to continue\x1b[0m\x1b[K<scroll 14-22 0>";
const std::string kEnd = "\x1b[24;21H\x1b[1mPF10 to return\x1b[0m\x1b[K";

std::string numbered(int from, int to, int first_row = 0) {
  std::string out;
  for (int i = from; i <= to; ++i) {
    out += first_row ? "\x1b[" + std::to_string(first_row++) + ";1H"
                     : std::string("<scroll 14-22 1>\x1b[23;1H");
    out += "line " + std::to_string(i);
  }
  return out;
}

TEST(WindowChange, TheViewerDrawsTheScreenAboveItsWindowAndItsPageAgain) {
  Editor e;
  std::string file;
  for (int i = 1; i <= 12; ++i) file += "line " + std::to_string(i) + "\r\n";
  e.files.put("A:\\README.", file);
  e.t.console.feed("0<ret>ab<f9><resize>x<resize><f10><f10>");
  e.run();
  const std::string above =
      std::string(screen_start(), 0, screen_start().size() - key_help().size()) + values(kReadme) +
      "\x1b[13;14H\x1b[12;14Hab";
  EXPECT_EQ(e.after(kStart + "ab"), kContinue + numbered(1, 9) +
                                        // at the pause: nine lines, the prompt to go on
                                        above + kContinue + numbered(1, 9, 15) + numbered(10, 12) +
                                        kEnd +
                                        // at the end: the last nine lines, the prompt to return
                                        above + kEnd + "<scroll 14-22 0>" + numbered(4, 12, 15) +
                                        key_help() + "\x1b[1m\x1b[12;16H" + kLeaving);
}

TEST(SmallWindow, CWaitsForAKeyAndGivesUp) {
  Editor e;
  e.t.console.size = ScreenSize{60, 20};
  e.t.console.feed("x0<ret>");
  e.run();
  EXPECT_EQ(e.t.out(),
            "\n\aThe comment editor needs a screen of 80 columns and 24 rows; this one has 60 by "
            "20\nEnlarge the window, or hit any key for the main menu..\n");
  EXPECT_FALSE(e.t.ctx.db.modified);
  EXPECT_EQ(e.t.console.keys_left(), 2u);  // only the key that gave up was taken
}

TEST(SmallWindow, CGoesOnOnceTheWindowHasGrown) {
  Editor e;
  e.t.console.size = ScreenSize{60, 20};
  e.t.console.resize_to(ScreenSize{70, 20});
  e.t.console.resize_to(ScreenSize{70, 20});  // told once for each size
  e.t.console.resize_to(ScreenSize{80, 24});
  e.t.console.feed("0<ret><f10>");
  e.run();
  const std::string message = "The comment editor needs a screen of 80 columns and 24 rows; ";
  const std::string prompt = "\nEnlarge the window, or hit any key for the main menu..";
  EXPECT_EQ(e.t.out(), "\n\a" + message + "this one has 60 by 20" + prompt + "\n" + message +
                           "this one has 70 by 20" + prompt + "\n" + kStart + kLeaving);
}

}  // namespace
}  // namespace disklore::test
