// A user's catalogue end to end: sample diskettes in A: as a swap list,
// added, renamed, removed, saved, loaded again in a later run, and a
// configuration that outlives the run.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/session.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

// A folder holding the sample diskettes and a drive map that puts them in
// A:, removed at the end.
class SampleFolder {
 public:
  SampleFolder() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-catalogue-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    fs::create_directory(fs::path(dir) / "images");
    for (const char* name : {"accounts", "blank", "games", "work"}) {
      std::string cmd = std::string("gzip -dc '") + DISKLORE_SOURCE_DIR + "/samples/" + name +
                        ".img.gz' > '" + dir + "/images/" + name + ".img'";
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::ofstream(fs::path(dir) / "DISKLORE.DRV") << "A: images/*.img\n";
  }
  ~SampleFolder() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};

// Adds the disk in A: and the one two F12 presses further on, ending the A
// command with another key.
void add_two_disks(Session& s) {
  s.send_keys("A");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Volume name: ACCOUNTS")) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<f12><f12><space>");  // past the blank diskette to GAMES
  ASSERT_TRUE(s.expect("Volume name: GAMES")) << s.output();
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
}

TEST(Catalogue, AddTwoDisksRenameOneRemoveOneQuit) {
  SampleFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  Session s({.dir = folder.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_two_disks(s);

  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("         2  disks"), std::string::npos) << s.before();

  s.send_keys("N");
  ASSERT_TRUE(s.expect("Enter old disk name: ")) << s.output();
  s.send_keys("games<ret>");
  ASSERT_TRUE(s.expect("Enter new disk name: ")) << s.output();
  s.send_keys("play<ret>");
  ASSERT_TRUE(s.expect("Name changed to PLAY        in database.")) << s.output();

  s.send_keys("R");
  ASSERT_TRUE(s.expect("to return to main menu: ")) << s.output();
  s.send_keys("E");
  ASSERT_TRUE(s.expect("Enter name of volume to remove: ")) << s.output();
  s.send_keys("accounts<ret>");
  ASSERT_TRUE(s.expect("Volume ACCOUNTS    deleted")) << s.output();
  ASSERT_TRUE(s.expect("to return to main menu: ")) << s.output();
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("         1  disks"), std::string::npos) << s.before();

  s.send_keys("Q");
  ASSERT_TRUE(s.expect("Warning: in core data has not been saved to disk")) << s.output();
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
  s.send_keys("Y");
  EXPECT_EQ(s.wait_exit(), 0);
  EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));
}

// The statistics line of the files, as D shows it.
std::string files_line(Session& s) {
  s.send_keys("D");
  if (!s.expect("More than 64K bytes of core remaining.")) return "no statistics";
  const std::string& text = s.before();
  size_t end = text.find("  files");
  size_t start = text.rfind('\n', end);
  return text.substr(start + 1, end - start - 1);
}

TEST(Catalogue, SavedInOneRunLoadedInTheNext) {
  SampleFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  std::string files;
  {
    Session s({.dir = folder.dir});
    ASSERT_TRUE(start_to_menu(s)) << s.output();
    add_two_disks(s);
    files = files_line(s);
    s.send_keys("W");
    ASSERT_TRUE(s.expect("Name of output file (default DISKLORE.DIR): ")) << s.output();
    s.send_keys("<ret>");
    ASSERT_TRUE(s.expect("Written to disk")) << s.output();
    s.send_keys("Q");
    ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
    EXPECT_EQ(s.before().find("Warning"), std::string::npos) << "saved: no warning";
    s.send_keys("Y");
    ASSERT_EQ(s.wait_exit(), 0);
  }
  ASSERT_TRUE(fs::exists(fs::path(folder.dir) / "DISKLORE.DIR"));
  Session s({.dir = folder.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect("Loading...")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_EQ(files_line(s), files);
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("         2  disks"), std::string::npos) << s.before();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// A name above the root of the current drive is in no drive at all: G
// says so, and a missing file on the drive is still "not found".
TEST(Catalogue, GOfANameAboveTheRootIsOutsideEveryDrive) {
  Session s;
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("..\\x<ret>");
  ASSERT_TRUE(s.expect("File ..\\X.DIR is outside every drive")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("x<ret>");
  ASSERT_TRUE(s.expect("File X.DIR not found")) << s.output();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST(Catalogue, ConfigurationSavedWithOIsReadAtTheNextStart) {
  SampleFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  {
    Session s({.dir = folder.dir});
    ASSERT_TRUE(start_to_menu(s)) << s.output();
    s.send_keys("O");
    ASSERT_TRUE(s.expect("Do you want to make any changes or read in a configuration file? "));
    s.send_keys("Y");
    ASSERT_TRUE(s.expect("Read a configuration file? ")) << s.output();
    s.send_keys("N");
    ASSERT_TRUE(s.expect("Which disk drive will be used for diskettes to be indexed? "));
    s.send_keys("A");
    ASSERT_TRUE(s.expect("Enter max number of files")) << s.output();
    s.send_keys("500<ret>");
    // Every other answer as it stands.
    for (const char* q : {"Enter max number of disks", "Enter max number of subdirectories"}) {
      ASSERT_TRUE(s.expect(q)) << s.output();
      s.send_keys("<ret>");
    }
    ASSERT_TRUE(s.expect("Do you want to create .BAK files? ")) << s.output();
    s.send_keys("Y");
    for (const char* q : {"Enter printer width (columns)", "Enter lines per page on printer"}) {
      ASSERT_TRUE(s.expect(q)) << s.output();
      s.send_keys("<ret>");
    }
    for (const char* q :
         {"Print all info on the same line if possible? ", "Pause at end of page? ",
          "Skip printing comments and categories? ", "Start in expert mode (menu display off)? ",
          "Do you want to change the exception list? "}) {
      ASSERT_TRUE(s.expect(q)) << s.output();
      s.send_keys(std::string_view(q).starts_with("Print all") ? "Y" : "N");
    }
    ASSERT_TRUE(s.expect("Limit of   500 files")) << s.output();
    ASSERT_TRUE(s.expect("Do you want to make any changes or read in a configuration file? "));
    s.send_keys("N");
    ASSERT_TRUE(s.expect("Do you want to save configuration info? ")) << s.output();
    s.send_keys("Y");
    ASSERT_TRUE(s.expect("Enter configuration file name (default is DISKLORE.CNF): "));
    s.send_keys("<ret>");
    ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
    s.send_keys("D");
    ASSERT_TRUE(s.expect("(500 max)")) << s.output();
    s.send_keys("QY");
    ASSERT_EQ(s.wait_exit(), 0);
  }
  EXPECT_EQ(fs::file_size(fs::path(folder.dir) / "DISKLORE.CNF"), 51u);
  Session s({.dir = folder.dir});
  s.send_keys("N");
  ASSERT_TRUE(s.expect("Limit of   500 files")) << s.output();
  EXPECT_EQ(s.before().find("not found"), std::string::npos) << s.before();
}

}  // namespace
}  // namespace disklore::e2e
