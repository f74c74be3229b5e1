// Names and lines from outside the program, written to attack the
// terminal, shown by the real program: the screen keeps what it showed, the
// title stays the program's, and the bytes show as characters, on a UTF-8
// terminal and on an 8-bit one (where 9Bh is the CSI).

#include <gtest/gtest.h>

#include <stdlib.h>
#include <cstdint>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "harness/session.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

// The terminal and the locale the program runs in, and how the attack's
// bytes show on that screen.
struct Terminal {
  const char* what;
  const char* locale;
  bool utf8;
  // ESC, BEL and 9Bh as they show.
  const char *esc, *bel, *csi;
};

void PrintTo(const Terminal& t, std::ostream* os) {
  *os << t.what;
}

const Terminal kTerminals[] = {
    {"UTF-8", "C.UTF-8", true, "\u2190", "\u2022", "\u00a2"},
    {"8-bit", "C", false, "?", "?", "?"},
};

std::string word(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string dword(uint32_t v) {
  return word(static_cast<uint16_t>(v)) + word(static_cast<uint16_t>(v >> 16));
}

// A database file whose first file and disk are named with a title set, a
// clear screen, a full reset and an 8-bit CSI, and whose second file is
// on a disk the file does not hold: the load fails and names both files.
std::string crafted_database() {
  std::string f = "DISKLORE\n2.01\n" + word(1) + word(2) + word(2);
  f += std::string("\x1b]0;PWNED\x07 ", 11);  // the disk's name
  f += dword(362496) + dword(1024) + word(2) + word(1) + word(0x5D96) + "N";
  f += word(0) + "Root\n" + word(0) + "\\GAMES\n";
  f += std::string(
           "\x1b[2J\x1b"
           "c\0\0\0",
           9) +
       std::string(
           "\x9b"
           "2J\0",
           4);
  f += word(0x5D81) + word(0x53C0) + dword(1234) + word(0) + word(0) + "  ";
  f += std::string("PLAY\0\0\0\0\0", 9) + std::string("EXE\0", 4);
  f += word(0x142F) + word(0xBF7D) + dword(100000) + word(1) + word(1) + "  ";
  return f;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The first row of the screen that begins with `start`; empty when none.
std::string row_starting(const Screen& sc, std::string_view start) {
  for (int r = 0; r < sc.rows(); ++r)
    if (sc.row(r).starts_with(start)) return sc.row(r);
  return "";
}

// A scratch folder for the files the program finds at start-up, removed
// at the end.
class Folder {
 public:
  Folder() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-hostile-XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~Folder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

class HostileText : public testing::TestWithParam<Terminal> {
 protected:
  // The program in `folder`, on the terminal of the test's parameter.
  Options options(const Folder& folder) const {
    return {
        .env = {{"LC_ALL", GetParam().locale}}, .dir = folder.path, .utf8_screen = GetParam().utf8};
  }
};

TEST_P(HostileText, ACraftedDatabaseNamesItsFilesWithoutActingOnTheScreen) {
  const Terminal& t = GetParam();
  Folder folder;
  write_file(folder.path + "/DISKLORE.DIR", crafted_database());
  Session s(options(folder));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("X");  // expert mode: no menu to push the load's lines off the screen
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  const std::string title = s.screen().title();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect("Last good, first bad:")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

  const Screen& sc = s.screen();
  EXPECT_EQ(row_starting(sc, "Last good"), std::string("Last good, first bad: ") + t.esc + "[2J" +
                                               t.esc + "c." + t.csi + "2J on " + t.esc +
                                               "]0;PWNED" + t.bel + "  and PLAY.EXE on")
      << sc.text();
  // Nothing cleared or reset the screen, and the title is the program's.
  EXPECT_NE(row_starting(sc, "Name of input file"), "") << sc.text();
  EXPECT_EQ(row_starting(sc, "Loading..."), "Loading...") << sc.text();
  EXPECT_EQ(sc.title(), title);
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

TEST_P(HostileText, DriveMapNoticesQuoteTheirLinesAsText) {
  const Terminal& t = GetParam();
  Folder folder;
  write_file(folder.path + "/DISKLORE.DRV",
             "A: \"\x1b"
             "c\x1b]0;PWNED\x07\n"
             "B: . label=X\x1b[2J\n");
  Session s(options(folder));
  ASSERT_TRUE(s.expect("Do you want instructions (Y/N)? ")) << s.output();
  const Screen& sc = s.screen();
  EXPECT_EQ(sc.row(0), "DISKLORE version 2.01 -- a catalogue of every file on every diskette");
  EXPECT_EQ(row_starting(sc, "DISKLORE.DRV line 1"),
            std::string("DISKLORE.DRV line 1: a quote is not closed: A: \"") + t.esc + "c" + t.esc +
                "]0;PWNED" + t.bel)
      << sc.text();
  EXPECT_EQ(row_starting(sc, "DISKLORE.DRV line 2"),
            std::string("DISKLORE.DRV line 2: label= holds a control character: B: . label=X") +
                t.esc + "[2J")
      << sc.text();
  EXPECT_NE(sc.title(), "PWNED");
  s.send_keys("N");
  ASSERT_TRUE(reach_menu(s)) << s.output();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// The 11 bytes `from` replaced by `to` wherever they stand in the image
// (the label is in the root directory and in the boot sector).
bool patch_name(const std::string& image, std::string_view from, std::string_view to) {
  std::string bytes;
  {
    std::ifstream in(image, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  bool found = false;
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
    bytes.replace(at, to.size(), to);
    found = true;
  }
  write_file(image, bytes);
  return found;
}

TEST_P(HostileText, ADisketteLabelAndDirectoryWith9BhShowAsCharacters) {
  const Terminal& t = GetParam();
  Folder folder;
  const std::string image = folder.path + "/disk.img";
  const std::string make = "cd '" + folder.path +
                           "' && PATH=$PATH:/sbin:/usr/sbin && "
                           "mkfs.fat -C -n DISK disk.img 360 >/dev/null && "
                           "MTOOLS_SKIP_CHECK=1 mmd -i disk.img ::OLD";
  ASSERT_EQ(std::system(make.c_str()), 0) << make;
  ASSERT_TRUE(patch_name(image, "DISK       ",
                         "\x9b"
                         "2JDISK    "));
  ASSERT_TRUE(patch_name(image, "OLD        ",
                         "\x9b"
                         "2J        "));
  write_file(folder.path + "/DISKLORE.DRV", "A: disk.img\n");
  Session s(options(folder));

  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("XA");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  const Screen& sc = s.screen();
  EXPECT_EQ(row_starting(sc, "Volume name:"), std::string("Volume name: ") + t.csi + "2JDISK")
      << sc.text();
  EXPECT_EQ(row_starting(sc, std::string("No files found in A:\\") + t.csi),
            std::string("No files found in A:\\") + t.csi + "2J\\*.*")
      << sc.text();
  EXPECT_NE(row_starting(sc, "Hit SPACE bar"), "") << sc.text();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminals, HostileText, testing::ValuesIn(kTerminals),
                         [](const testing::TestParamInfo<Terminal>& terminal) {
                           return std::string(terminal.param.utf8 ? "Utf8" : "EightBit");
                         });

}  // namespace
}  // namespace disklore::e2e
