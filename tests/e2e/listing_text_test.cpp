// What the listings show of a catalogue, end to end: a comment holding a
// form feed (SAFE, Ctrl-L, EVIL) listed by F stays on its row as a
// character, on a UTF-8 terminal and on an 8-bit one, and the screen above
// it is not touched; files of 2 GiB and more on a folder drive list their
// sizes unsigned, one larger than 4 GiB - 1 at 4294967295.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

std::string word(uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
std::string dword(uint32_t v) {
  return word(static_cast<uint16_t>(v)) + word(static_cast<uint16_t>(v >> 16));
}

// A database file, written byte by byte: the disk WORK with README.TXT in
// its root, 1234 bytes of 1 March 1991 10:30:00, commented `comment`.
std::string database_with_comment(const std::string& comment) {
  std::string f = "DISKLORE\n2.01\n" + word(1) + word(1) + word(1);
  f += "WORK       " + dword(362496) + dword(1024) + word(1) + word(0) + word(0x1661) + "N";
  f += word(0) + "Root\n";
  f += std::string("README\0\0\0", 9) + std::string("TXT\0", 4);
  f += word(0x1661) + word(0x53C0) + dword(1234) + word(0) + word(0);
  f += "C" + comment + "\n" + " ";
  return f;
}

// The first row of the screen that begins with `start`; empty when none.
std::string row_starting(const Screen& sc, std::string_view start) {
  for (int r = 0; r < sc.rows(); ++r)
    if (sc.row(r).starts_with(start)) return sc.row(r);
  return "";
}

struct Terminal {
  const char* what;
  const char* locale;
  bool utf8;
  const char* form_feed;  // as it shows
};

void PrintTo(const Terminal& t, std::ostream* os) {
  *os << t.what;
}

const Terminal kTerminals[] = {
    {"UTF-8", "C.UTF-8", true, "\u2640"},
    {"8-bit", "C", false, "?"},
};

class ListingText : public testing::TestWithParam<Terminal> {};

TEST_P(ListingText, AFormFeedInACommentShowsOnItsRowAndClearsNothing) {
  const Terminal& t = GetParam();
  Folder f;
  f.write("DISKLORE.DIR", database_with_comment("SAFE\fEVIL"));
  Session s({.env = {{"LC_ALL", t.locale}, {"DISKLORE_TODAY", "2026-12-22"}},
             .dir = f.dir,
             .utf8_screen = t.utf8});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("X");  // expert mode: no menu to push the listing off the screen
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("G");
  ASSERT_TRUE(s.expect("Name of input file (default DISKLORE.DIR): ")) << s.output();
  s.send_keys("<ret>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("F");
  ASSERT_TRUE(s.expect("0 for all files, ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.expect("Hit any key for main menu...")) << s.output();

  const Screen& sc = s.screen();
  EXPECT_EQ(row_starting(sc, "README"),
            std::string("README   TXT     1234   3/ 1/91  10:30:00  WORK        Root  SAFE") +
                t.form_feed + "EVIL")
      << sc.text();
  EXPECT_EQ(row_starting(sc, "EVIL"), "") << sc.text();
  // What stood above the listing is still there.
  EXPECT_NE(row_starting(sc, "Name of input file"), "") << sc.text();
  EXPECT_NE(row_starting(sc, "          DISKLORE Directory Listing December 22, 2026"), "")
      << sc.text();
  s.send_keys("<space>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  quit(s);
}

INSTANTIATE_TEST_SUITE_P(Terminals, ListingText, testing::ValuesIn(kTerminals),
                         [](const testing::TestParamInfo<Terminal>& terminal) {
                           return std::string(terminal.param.utf8 ? "Utf8" : "EightBit");
                         });

// Sparse files on a folder drive: 2 GiB, 3 GiB, 4 GiB - 1 and 5 GiB.
TEST(ListingSizes, TwoGigabytesAndMoreListUnsigned) {
  Folder f;
  ASSERT_TRUE(
      f.sh("mkdir BIG && cd BIG && truncate -s 2147483648 TWO && "
           "truncate -s 3221225472 THREE && truncate -s 4294967295 FOUR && "
           "truncate -s 5368709120 FIVE && touch -d '1991-03-01 10:30:00' *"));
  f.write("DISKLORE.DRV", "A: BIG\n");
  Session s({.env = {{"DISKLORE_TODAY", "2026-12-22"}, {"TZ", "UTC"}}, .dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  add_disk(s, "BIG");
  print_all(s, "D", "list.txt");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  quit(s);
  // The folder's files in the order of their host names; a size takes the
  // columns its digits need.
  const std::string rest = "   3/ 1/91  10:30:00  BIG         Root\r\n";
  EXPECT_EQ(f.read("LIST.TXT"),
            "          DISKLORE Directory Listing December 22, 2026                page 1\r\n"
            "  File name      Size     Last updated     Disk volume Subdirectory\r\n"
            "FIVE         4294967295" +
                rest + "FOUR         4294967295" + rest + "THREE        3221225472" + rest +
                "TWO          2147483648" + rest);
}

}  // namespace
}  // namespace disklore::e2e
