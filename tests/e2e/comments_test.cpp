// The comment editor end to end: a diskette image made by mtools in A:,
// added, a comment typed on the C screen, the file viewed from the image,
// the comment stored, printed with P into a listing compared byte for
// byte, saved with W and found again after G in a new run, on the screen
// and in the listing; a terminal too small for the screen; and the ways
// out of the editor that leave the terminal as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harness/session.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

// A folder with the viewer's diskette image in A:, removed at the end.
class ViewFolder {
 public:
  ViewFolder() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-comments-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    std::string cmd =
        std::string("sh '") + DISKLORE_SOURCE_DIR + "/tests/fixtures/view_images.sh' '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    std::ofstream(fs::path(dir) / "DISKLORE.DRV") << "A: view.img\n";
  }
  ~ViewFolder() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};

void add_the_disk(Session& s) {
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Volume name: VIEWDISK")) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
}

// C with every file selected, then PF4 from README to NOTES.TXT.
void open_notes(Session& s) {
  s.send_keys("C");
  ASSERT_TRUE(s.expect("ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.wait_screen("README.")) << s.screen().text();
  s.send_keys("<f4>");
  ASSERT_TRUE(s.wait_screen("NOTES.TXT")) << s.screen().text();
}

// P with the sort list 0 and every file selected, to disk file `name`;
// back at the menu when it is written.
void print_to(Session& s, const std::string& name) {
  s.send_keys("P");
  ASSERT_TRUE(s.expect("0 for unsorted:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Output to printer, screen or disk (P/S/D)? ")) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("Enter disk file name: ")) << s.output();
  s.send_keys(name + "<ret>");
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The listing of the diskette in scan order with the comment typed on
// NOTES.TXT, written by hand from the layout: the header with today's
// date, then name, extension, size, date, time, disk and subdirectory in
// their columns. The comment does not fit beside a file line of 60
// columns in 80, so it takes a line of its own, indented by five blanks.
const char kListing[] =
    "          DISKLORE Directory Listing December 22, 2026                page 1\r\n"
    "  File name      Size     Last updated     Disk volume Subdirectory\r\n"
    "README             22   3/ 4/25   9:04:00  VIEWDISK    Root\r\n"
    "NOTES    TXT      486   3/ 4/25   9:02:00  VIEWDISK    \\DOCS\r\n"
    "     Meeting notes, Mixed Case\r\n"
    "EMPTY    TXT        0   3/ 4/25   9:03:00  VIEWDISK    \\DOCS\r\n";

Options in(const ViewFolder& folder) {
  return {.env = {{"DISKLORE_TODAY", "2026-12-22"}}, .dir = folder.dir};
}

std::string rows(const Screen& screen, int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out += screen.row(r) + "\n";
  return out;
}

TEST(Comments, TypedViewedStoredSavedAndLoadedAgain) {
  ViewFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  const std::string comment = "Meeting notes, Mixed Case";
  {
    Session s(in(folder));
    ASSERT_TRUE(start_to_menu(s)) << s.output();
    add_the_disk(s);
    open_notes(s);
    const Screen& screen = s.screen();
    EXPECT_EQ(screen.row(0), "              Add comments menu");
    EXPECT_EQ(screen.row(2), "Disk id: VIEWDISK    Subdirectory: \\DOCS");
    EXPECT_EQ(screen.row(3), "File name: NOTES.TXT           Searching forward");
    EXPECT_EQ(screen.row(20), "PF5 - add comment and advance           PF10 - return to main menu");
    EXPECT_TRUE(screen.bold(3, 11));

    s.send_keys(comment);
    ASSERT_TRUE(s.wait_screen("New comment: " + comment)) << screen.text();
    EXPECT_EQ(screen.cursor(), std::make_pair(11, 13 + static_cast<int>(comment.size())));
    const std::string top = rows(screen, 0, 13);

    // The viewer: nine lines a page in rows 15 to 23; nothing above moves.
    s.send_keys("<f9>");
    ASSERT_TRUE(s.wait_screen("PF10 to return, any other to continue")) << screen.text();
    ASSERT_TRUE(s.wait_screen("Note 09")) << screen.text();
    EXPECT_EQ(screen.row(14), "Note 01");
    EXPECT_EQ(screen.row(22), "Note 09");
    EXPECT_EQ(rows(screen, 0, 13), top);
    s.send_keys("x");
    ASSERT_TRUE(s.wait_screen("Note 18")) << screen.text();
    EXPECT_EQ(screen.row(14), "Note 10");
    EXPECT_EQ(rows(screen, 0, 13), top);
    s.send_keys("xxx");
    ASSERT_TRUE(s.expect("last line, no end")) << s.output();
    ASSERT_TRUE(s.expect("PF10 to return")) << s.output();
    ASSERT_TRUE(s.wait_screen("last line, no end")) << screen.text();
    EXPECT_EQ(screen.row(19), "tab here ctl..[2J higha");
    EXPECT_EQ(screen.row(20), std::string(79, 'L'));
    EXPECT_EQ(screen.row(21), std::string(20, 'L'));
    EXPECT_EQ(screen.row(22), "last line, no end");
    EXPECT_EQ(screen.row(23), "                    PF10 to return");
    EXPECT_EQ(rows(screen, 0, 13), top);

    s.send_keys("q<f10>");
    ASSERT_TRUE(s.wait_screen("PF9 - view file")) << screen.text();
    EXPECT_EQ(screen.row(23), "");
    s.send_keys("<f5>");
    ASSERT_TRUE(s.wait_screen("EMPTY.TXT")) << screen.text();
    EXPECT_EQ(screen.row(5), "Copy buffer: " + comment);
    s.send_keys("<f10>");
    ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
    EXPECT_FALSE(screen.bold(screen.cursor().first, 0));

    print_to(s, "list.txt");
    EXPECT_EQ(read_file(fs::path(folder.dir) / "LIST.TXT"), kListing);

    s.send_keys("W");
    ASSERT_TRUE(s.expect("Name of output file (default DISKLORE.DIR): ")) << s.output();
    s.send_keys("<ret>");
    ASSERT_TRUE(s.expect("Written to disk")) << s.output();
    s.send_keys("QY");
    ASSERT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
  }
  const std::string saved = read_file(fs::path(folder.dir) / "DISKLORE.DIR");
  EXPECT_NE(saved.find(comment + "\n"), std::string::npos);

  Session s(in(folder));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  open_notes(s);
  EXPECT_EQ(s.screen().row(8), "Current file:" + comment);
  s.send_keys("<f10>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  print_to(s, "again.txt");
  EXPECT_EQ(read_file(fs::path(folder.dir) / "AGAIN.TXT"), kListing);
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// C on a window too small for the editor: the message stays on the screen
// until a key gives up, or until the window grows, and C goes on.
TEST(Comments, ASmallTerminalWaitsForAKeyOrToGrow) {
  ViewFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  Session s({.dir = folder.dir, .rows = 20, .cols = 60});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_the_disk(s);
  s.send_keys("C");
  ASSERT_TRUE(s.wait_screen("Enlarge the window, or hit any key for the main menu.."))
      << s.screen().text();
  EXPECT_TRUE(s.screen().contains("The comment editor needs a screen of 80 columns"))
      << s.screen().text();
  EXPECT_TRUE(s.screen().contains("this one has 60 by 20")) << s.screen().text();
  s.send_keys("<f10>");  // taken whole: no scan code left to be a command
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(s.output().find("What?"), std::string::npos);

  s.send_keys("C");
  ASSERT_TRUE(s.expect("Enlarge the window")) << s.output();
  s.resize(24, 80);
  ASSERT_TRUE(s.expect("ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.wait_screen("Add comments menu")) << s.screen().text();
  s.send_keys("<f10>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// The window resized while the editor is up: too small, the message in
// place of the screen; large enough again, the whole screen drawn again
// with what was typed, and the keys typed meanwhile taken.
TEST(Comments, AResizedWindowIsDrawnAgainWithNothingTypedLost) {
  ViewFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  Session s(in(folder));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_the_disk(s);
  open_notes(s);
  const Screen& screen = s.screen();
  s.send_keys("typed");
  ASSERT_TRUE(s.wait_screen("New comment: typed")) << screen.text();
  const std::string before = screen.text();

  s.resize(20, 60);
  ASSERT_TRUE(s.wait_screen("this one has 60 by 20")) << screen.text();
  EXPECT_FALSE(screen.contains("Add comments menu")) << screen.text();
  s.send_keys(" more");  // typed while the window is too small
  s.resize(24, 80);
  ASSERT_TRUE(s.wait_screen("New comment: typed more")) << screen.text();
  EXPECT_EQ(screen.row(0), "              Add comments menu");
  EXPECT_EQ(screen.row(2), "Disk id: VIEWDISK    Subdirectory: \\DOCS");
  EXPECT_EQ(screen.row(3), "File name: NOTES.TXT           Searching forward");
  EXPECT_EQ(screen.row(20), "PF5 - add comment and advance           PF10 - return to main menu");
  EXPECT_EQ(screen.row(22),
            "BS - delete character left              DEL - delete character at cursor");
  EXPECT_TRUE(screen.bold(3, 11));
  EXPECT_EQ(screen.cursor(), std::make_pair(11, 13 + 10));

  // Larger: the same screen at the top left.
  s.resize(30, 100);
  s.send_keys("!");
  ASSERT_TRUE(s.wait_screen("New comment: typed more!")) << screen.text();
  std::string top;
  for (int r = 0; r < 24; ++r) top += screen.row(r) + "\n";
  std::string expected = before;
  expected.replace(expected.find("typed"), 5, "typed more!");
  EXPECT_EQ(top, expected);

  s.send_keys("<f5><f10>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  print_to(s, "list.txt");
  EXPECT_NE(read_file(fs::path(folder.dir) / "LIST.TXT").find("typed more!\r\n"),
            std::string::npos);
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// Typed on a UTF-8 terminal, a letter is its code page 437 character on
// the comment screen and at the selection prompt alike, so that the
// category typed selects the file; a character the code page has no form
// for rings the bell and is not taken.
TEST(Comments, TypedLettersAreTheirCodePageCharactersEverywhere) {
  ViewFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  Options o = in(folder);
  o.env.emplace_back("LC_ALL", "C.UTF-8");
  Session s(o);
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_the_disk(s);
  open_notes(s);
  s.send_keys("<ret>");
  s.send("TH\xc3\xa9\xe2\x82\xac!");
  ASSERT_TRUE(s.wait_screen("   category: TH\u00e9!")) << s.screen().text();
  s.send_keys("<f5><f10>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

  s.send_keys("P");
  ASSERT_TRUE(s.expect("0 for unsorted:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Output to printer, screen or disk (P/S/D)? ")) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("Enter disk file name: ")) << s.output();
  s.send_keys("cat.txt<ret>");
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  s.send_keys("4<ret>");
  ASSERT_TRUE(s.expect("Enter category: ")) << s.output();
  s.send("th\xc3\xa9!\r");  // upper-cased but for the letter of the code page
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_TRUE(s.screen().contains("Enter category: TH\u00e9!")) << s.screen().text();
  const std::string listing = read_file(fs::path(folder.dir) / "CAT.TXT");
  EXPECT_NE(listing.find("NOTES    TXT"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("README"), std::string::npos) << listing;
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// The input ends while the editor shows its values in bold: what the
// program says last, and what the shell writes after it, is in normal
// video.
TEST(Comments, TheEndOfTheInputInTheEditorLeavesNormalVideo) {
  ViewFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  Session s({.input = Input::kPipe, .dir = folder.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_the_disk(s);
  open_notes(s);
  s.close_input();
  EXPECT_EQ(s.wait_exit(), 1);
  ASSERT_TRUE(s.wait_screen("the input has ended")) << s.screen().text();
  const Screen& screen = s.screen();
  int row = 0;
  while (row < 24 && screen.row(row).find("the input has ended") == std::string::npos) ++row;
  ASSERT_LT(row, 24);
  EXPECT_EQ(screen.row(row), "disklore: the input has ended");
  EXPECT_FALSE(screen.bold(row, 0));
  EXPECT_EQ(screen.cursor().second, 0);  // on a line of its own
}

// A signal that ends the program while the editor shows its values in
// bold, to the program and the shell that started it (which waits it out):
// what the shell writes after the program is in normal video, on a line
// of its own.
TEST(Comments, ASignalInTheEditorLeavesNormalVideoOnALineOfItsOwn) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE("signal " + std::to_string(sig));
    ViewFolder folder;
    ASSERT_FALSE(folder.dir.empty());
    Session s({.dir = folder.dir, .shell = "trap : TERM HUP; \"$0\"; echo after $?"});
    ASSERT_TRUE(start_to_menu(s)) << s.output();
    add_the_disk(s);
    open_notes(s);
    s.send_keys("typed");
    ASSERT_TRUE(s.wait_screen("New comment: typed")) << s.screen().text();
    s.signal_all(sig);
    const std::string after = "after " + std::to_string(128 + sig);
    ASSERT_TRUE(s.wait_screen(after)) << s.screen().text();
    EXPECT_EQ(s.wait_exit(), 0);
    const Screen& screen = s.screen();
    EXPECT_EQ(screen.row(11), "New comment: typed") << screen.text();
    int row = 12;
    while (row < 24 && screen.row(row).find(after) == std::string::npos) ++row;
    ASSERT_LT(row, 24) << screen.text();
    EXPECT_EQ(screen.row(row), after) << screen.text();
    EXPECT_FALSE(screen.bold(row, 0));
    EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
  }
}

}  // namespace
}  // namespace disklore::e2e
