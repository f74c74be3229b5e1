#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "reports/listing_fixture.h"
#include "reports/listings.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

const std::string kSortQuestion =
    "Enter \x1b[1m0\x1b[0m to sort by volume name, \x1b[1m1\x1b[0m by free space ";
const std::string kOutputQuestion = "Printer, screen or disk output (P/S/D)? ";
const std::string kAnyKey = "Hit any key for main menu...\r\x1b[K";
const std::string kReady = "Ready printer, hit any key... \r\x1b[K";

// The page header: twelve columns of lead-in, the title with the date and
// the year in a field of 20, the page; then the column titles.
std::string header(const std::string& page, bool form_feed = false) {
  return std::string(form_feed ? "\f           " : "            ") +
         "DISKLORE volume listing December 22, 2026                page " + page + "\n" +
         "  Volume     bytes free   bytes total   files   subdirs   indexed   bootable\n";
}

// Rows of the three disks of three_disks(), column by column.
const std::string kRowAb = std::string("AB         ")  // 1-11 name
                           + " 3000000000"             // 12-22 free
                           + "   3100000000"           // 23-35 total
                           + "        7"               // 36-44 files
                           + "        0"               // 45-53 subdirs
                           + "     3/ 5/87"            // 54-65 5 March 1987
                           + "      Y\n";              // 66-72 bootable
const std::string kRowAbc = std::string("ABC        ") + "         10" + "       362496" +
                            "      112" + "       12" + "    12/31/99" + "      N\n";
const std::string kRowZed = std::string("ZED        ") + "          5" + "       737280" +
                            "        1" + "        1" + "     1/ 1/26" + "      N\n";

void three_disks(Context& ctx) {
  add_disk(ctx, "ZED        ", 737280, 5, 1, 1, pack_date(2026, 1, 1), 'N');
  add_disk(ctx, "ABC        ", 362496, 10, 112, 12, pack_date(1999, 12, 31), 'N');
  add_disk(ctx, "AB         ", 3100000000u, 3000000000u, 7, 0, pack_date(1987, 3, 5), 'Y');
}

std::string crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(Vollist, RowColumnsAsTheLayoutGivesThem) {
  EXPECT_EQ(kRowAb.size(), 73u);
  EXPECT_EQ(kRowAb[71], 'Y') << "bootable in column 72";
  EXPECT_EQ(kRowAb.substr(53, 12), "     3/ 5/87") << "5 March 1987 in columns 54-65";
}

TEST(Vollist, SortedByNameOrFreeSpaceToTheScreen) {
  struct Case {
    const char* key;
    std::string rows;
  };
  const Case cases[] = {
      {"0", kRowAb + kRowAbc + kRowZed},  // AB before ABC: the blank is below C
      // More free space first, a disk of more than 2 GB free included.
      {"1", kRowAb + kRowAbc + kRowZed},
  };
  for (const Case& c : cases) {
    Listing l(std::string(c.key) + "s<space>");
    three_disks(l.t.ctx);
    vollist(l.t.ctx);
    EXPECT_EQ(l.t.out(), kSortQuestion + c.key + "\n" + kOutputQuestion + "s\n" + header("1") +
                             c.rows + kAnyKey)
        << c.key;
    EXPECT_EQ(l.t.console.keys_left(), 0u);
  }
}

TEST(Vollist, FreeSpaceOrderWhereNameOrderDiffers) {
  Listing l(
      "1d"
      "vols.txt<ret>");
  add_disk(l.t.ctx, "A          ", 100, 1, 0, 0, 0, 'N');
  add_disk(l.t.ctx, "B          ", 100, 3, 0, 0, 0, 'N');
  add_disk(l.t.ctx, "C          ", 100, 2, 0, 0, 0, 'N');
  add_disk(l.t.ctx, "D          ", 100, 3, 0, 0, 0, 'N');
  vollist(l.t.ctx);
  EXPECT_EQ(l.t.out(), kSortQuestion + "1\n" + kOutputQuestion + "d\n" +
                           "\nEnter disk file name: \x1b[KVOLS.TXT\n")
      << "a disk file: no wait at the end";
  std::string file = *l.files.get("VOLS.TXT");
  // Equal free space keeps the database's order: B before D.
  std::string names;
  for (size_t p = file.find("\r\n", file.find("bootable")); p + 2 < file.size();
       p = file.find("\r\n", p + 2))
    names += file[p + 2];
  EXPECT_EQ(names, "BDCA");
}

TEST(Vollist, ToADiskFileWithCrLfAndToThePrinterAfterItsPause) {
  {
    Listing l("0dv.lst<ret>");
    three_disks(l.t.ctx);
    vollist(l.t.ctx);
    EXPECT_EQ(*l.files.get("V.LST"), crlf(header("1") + kRowAb + kRowAbc + kRowZed));
  }
  {
    Listing l("0p<space>");
    three_disks(l.t.ctx);
    vollist(l.t.ctx);
    EXPECT_EQ(l.t.out(), kSortQuestion + "0\n" + kOutputQuestion + "p\n" + kReady);
    EXPECT_EQ(l.printer(), crlf(header("1") + kRowAb + kRowAbc + kRowZed));
  }
}

TEST(Vollist, PageBreaks) {
  struct Case {
    const char* what;
    uint16_t prlines;
    char pagepause;
    const char* keys;  // after the sort key
    int disks;
    std::vector<int> pages;  // rows on each page
    std::string console_after;
  };
  const Case cases[] = {
      {"66 lines: the 65th disk starts page 2", 66, 'N', "dv<ret>", 65, {64, 1}, ""},
      {"3 lines: one row a page", 3, 'N', "dv<ret>", 3, {1, 1, 1}, ""},
      {"5 lines: three rows on every page", 5, 'N', "dv<ret>", 8, {3, 3, 2}, ""},
      {"2 lines: a page of its own for each disk, page 1 only the header",
       2,
       'N',
       "dv<ret>",
       2,
       {0, 1, 1},
       ""},
      {"0 lines too", 0, 'N', "dv<ret>", 2, {0, 1, 1}, ""},
      {"pauses on a disk file: no form feed, no pause", 3, 'Y', "dv<ret>", 2, {1, 1}, ""},
      {"pauses on the printer: before printing and before each new page",
       3,
       'Y',
       "pabc",
       3,
       {1, 1, 1},
       kReady + kReady + kReady},
  };
  for (const Case& c : cases) {
    Listing l(std::string("0") + c.keys);
    l.t.ctx.settings.prlines = c.prlines;
    l.t.ctx.settings.pagepause = c.pagepause;
    std::string expected;
    int n = 0;
    for (size_t page = 0; page < c.pages.size(); ++page) {
      expected += header(std::to_string(page + 1), page > 0 && c.pagepause == 'N');
      for (int r = 0; r < c.pages[page]; ++r, ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "D%-10d", 10000 + n);
        add_disk(l.t.ctx, name, 1000, 500, 0, 0, pack_date(1990, 6, 9), 'N');
        expected += std::string(name) + "        500" + "         1000" + "        0" +
                    "        0" + "     6/ 9/90" + "      N\n";
      }
    }
    ASSERT_EQ(n, c.disks) << c.what;
    vollist(l.t.ctx);
    std::string got = c.keys[0] == 'p' ? l.printer() : *l.files.get("V");
    EXPECT_EQ(got, crlf(expected)) << c.what;
    std::string prefix = kSortQuestion + "0\n" + kOutputQuestion + c.keys[0] + "\n";
    if (c.keys[0] == 'd') prefix += "\nEnter disk file name: \x1b[KV\n";
    EXPECT_EQ(l.t.out(), prefix + c.console_after) << c.what;
    EXPECT_EQ(l.t.console.keys_left(), 0u) << c.what;
  }
}

TEST(Vollist, RefusedAnswers) {
  struct Case {
    const char* what;
    const char* keys;
    std::string out;
  };
  const std::string asked = kSortQuestion + "0\n" + kOutputQuestion;
  const Case cases[] = {
      {"sort key 2", "2", kSortQuestion + "2\nInvalid sort option\n"},
      {"sort key ENTER", "<ret>", kSortQuestion + "\r\nInvalid sort option\n"},
      {"sort key a", "a", kSortQuestion + "a\nInvalid sort option\n"},
      {"sort key an arrow", "<down>", kSortQuestion + "\nInvalid sort option\n"},
      {"sort key 0 with bit 7 set counts as 0", "<xb0>x",
       kSortQuestion + "\n" + kOutputQuestion + "x\n\n\aWhat?\n"},
      {"output key x", "0x", asked + "x\n\n\aWhat?\n"},
      {"output key ENTER", "0<ret>", asked + "\r\n\n\aWhat?\n"},
      {"empty file name", "0d<ret>", asked + "d\n\nEnter disk file name: \n\n\aWhat?\n"},
      {"a file that cannot be opened: no bell", "0dNUL.X<ret>",
       asked + "d\n\nEnter disk file name: \x1b[KNUL.X\nUnable to open NUL.X for output\n"},
  };
  for (const Case& c : cases) {
    Listing l(c.keys);
    l.files.fail({FileOp::kOpen, "NUL.X"});
    three_disks(l.t.ctx);
    vollist(l.t.ctx);
    EXPECT_EQ(l.t.out(), c.out) << c.what;
    EXPECT_EQ(l.t.console.keys_left(), 0u) << c.what;
    EXPECT_FALSE(l.files.has("NUL.X")) << c.what;
  }
}

// A disk file that holds a catalogue is refused with the listing's own
// message, and stays as it was.
TEST(Vollist, AListingNeverTakesThePlaceOfACatalogue) {
  // An empty catalogue: no disks, "Root", no files.
  const std::string catalogue = std::string("DISKLORE\n2.01\n\0\0\1\0\0\0\0\0Root\n", 27);
  Listing l("0dDISKLORE.DIR<ret>");
  l.files.put("DISKLORE.DIR", catalogue);
  three_disks(l.t.ctx);
  vollist(l.t.ctx);
  EXPECT_EQ(l.t.out(), kSortQuestion + "0\n" + kOutputQuestion +
                           "d\n\nEnter disk file name: \x1b[KDISKLORE.DIR\nUnable to open "
                           "DISKLORE.DIR for output\n");
  EXPECT_EQ(l.files.get("DISKLORE.DIR"), catalogue);
  EXPECT_EQ(l.t.console.keys_left(), 0u);
  // A text whose first line reads DISKLORE is no catalogue: it is replaced.
  Listing notes("0dNOTES.TXT<ret>");
  notes.files.put("NOTES.TXT", "DISKLORE\nnotes on the box\n");
  three_disks(notes.t.ctx);
  vollist(notes.t.ctx);
  EXPECT_TRUE(notes.files.get("NOTES.TXT")->starts_with("            DISKLORE volume listing"))
      << *notes.files.get("NOTES.TXT");
}

TEST(Vollist, NoCoreForTheOrder) {
  Listing l("1");
  three_disks(l.t.ctx);
  l.t.core.set_budget(l.t.core.used() + 5);  // less than three disk numbers
  vollist(l.t.ctx);
  EXPECT_EQ(l.t.out(), kSortQuestion + "1\n\a\x1b[1mOut of core in routine vollist\x1b[0m\n");
}

TEST(Vollist, AFailedWriteStopsWithTheMessageAndNoWait) {
  // Writes: 1 the header, 2 to 4 the rows; then the close.
  struct Case {
    const char* what;
    Fault fault;
    std::string left;
  };
  const Case cases[] = {
      {"the header", {FileOp::kWrite, "V", 1}, ""},
      {"the second row", {FileOp::kWrite, "V", 3}, header("1") + kRowAb},
      {"the disk full inside the second row", {FileOp::kWrite, "V", 1, 300}, ""},
      {"the close", {FileOp::kClose, "V", 1}, header("1") + kRowAb + kRowAbc + kRowZed},
  };
  for (const Case& c : cases) {
    Listing l("0dv<ret>");
    three_disks(l.t.ctx);
    l.files.fail(c.fault);
    vollist(l.t.ctx);
    EXPECT_TRUE(l.t.out().ends_with("V\n\aOutput error (full disk?)\n")) << c.what << l.t.out();
    std::string file = *l.files.get("V");
    if (c.fault.at_byte)
      EXPECT_EQ(file, crlf(header("1") + kRowAb + kRowAbc + kRowZed).substr(0, 300)) << c.what;
    else
      EXPECT_EQ(file, crlf(c.left)) << c.what;
    EXPECT_EQ(l.files.journal().back(), c.fault.op == FileOp::kClose ? "close V failed" : "close V")
        << c.what;
  }
}

TEST(Vollist, BreakAsksBeforeTheNextRow) {
  struct Case {
    const char* what;
    const char* answer;
    std::string rows;
    std::string after;
  };
  const Case cases[] = {
      {"N goes on with the row that was due", "n", kRowAb + kRowAbc + kRowZed, kAnyKey},
      {"Y closes as at the end", "y", kRowAb, kAnyKey},
      {"an answer insisted on", "xn", kRowAb + kRowAbc + kRowZed, kAnyKey},
  };
  for (const Case& c : cases) {
    Listing l(std::string("0s") + c.answer + "<space>");
    three_disks(l.t.ctx);
    l.break_at_write(2);  // while the first row goes out
    vollist(l.t.ctx);
    std::string question = std::string("Abort printing (Y/N)? ") +
                           (c.answer[0] == 'x' ? "x\nY or N answer required: n" : c.answer) + "\n";
    EXPECT_EQ(l.t.out(), kSortQuestion + "0\n" + kOutputQuestion + "s\n" + header("1") + kRowAb +
                             question + c.rows.substr(kRowAb.size()) + c.after)
        << c.what;
    EXPECT_EQ(l.t.console.keys_left(), 0u) << c.what;
    EXPECT_EQ(l.t.ctx.breakflag, c.answer[0] == 'y' ? 1 : 0) << c.what;
  }
}

TEST(Vollist, ABreakBeforeTheListingIsForgotten) {
  Listing l("0s<space>");
  three_disks(l.t.ctx);
  l.t.ctx.breakflag = 1;
  vollist(l.t.ctx);
  EXPECT_EQ(l.t.out(), kSortQuestion + "0\n" + kOutputQuestion + "s\n" + header("1") + kRowAb +
                           kRowAbc + kRowZed + kAnyKey);
}

TEST(Vollist, OutsideBytesHarmlessOnTheScreenExactInAFile) {
  std::string name =
      "E\x1b]0;XY\x07\x9b"
      "2J";  // 11 bytes: OSC title, CSI on 8-bit terminals
  ASSERT_EQ(name.size(), 11u);
  for (const char* keys : {"0s<space>", "0dv<ret>"}) {
    Listing l(keys);
    l.t.console.set_charset(ScreenCharset::kAscii);
    add_disk(l.t.ctx, name, 100, 1, 0, 0, pack_date(1990, 6, 9), '\x1b');
    vollist(l.t.ctx);
    std::string row_tail = std::string("          1") + "          100" + "        0" +
                           "        0" + "     6/ 9/90" + "      ";
    if (keys[1] == 's') {
      EXPECT_NE(l.t.out().find("E?]0;XY??2J" + row_tail + "?\n"), std::string::npos) << l.t.out();
      EXPECT_EQ(l.t.out().find('\x1b', kSortQuestion.size() + 2 + kOutputQuestion.size()),
                l.t.out().size() - 3)
          << "no escape but the erase of the final wait";
    } else {
      EXPECT_EQ(*l.files.get("V"), crlf(header("1") + name + row_tail + "\x1b\n"));
    }
  }
}

// A disk's name ends at a NUL, right-aligned in its column as the PC's
// string was, and sorts by what comes before the NUL: "A" before "A" and
// 80h, a byte that sorts below the NUL itself.
TEST(Vollist, ADiskNameEndsAtItsNul) {
  Listing l("0s<space>");
  add_disk(l.t.ctx, "A\x80         ", 100, 1, 0, 0, pack_date(1990, 6, 9), 'N');
  add_disk(l.t.ctx, std::string_view("A\0ZZZZZZZZZ", 11), 100, 1, 0, 0, pack_date(1990, 6, 9), 'N');
  vollist(l.t.ctx);
  const std::string tail = std::string("          1") + "          100" + "        0" +
                           "        0" + "     6/ 9/90" + "      N\n";
  EXPECT_EQ(l.t.out(), kSortQuestion + "0\n" + kOutputQuestion + "s\n" + header("1") +
                           "          A" + tail + "A\u00c7         " + tail + kAnyKey);
}

// A disk's name and bootable mark holding line ends and form feeds: their
// characters on the screen, in any charset; their bytes in a file.
TEST(Vollist, LineEndsAndFormFeedsInANameAreCharactersOnTheScreen) {
  const std::string name = "SAFE\fEVIL\r\n";
  ASSERT_EQ(name.size(), 11u);
  const std::string row_tail = std::string("          1") + "          100" + "        0" +
                               "        0" + "     6/ 9/90" + "      ";
  struct Case {
    ScreenCharset charset;
    std::string row;
  };
  const Case cases[] = {
      {ScreenCharset::kUtf8, "SAFE\u2640EVIL\u266A\u25D9" + row_tail + "\u2640\n"},
      {ScreenCharset::kAscii, "SAFE?EVIL??" + row_tail + "?\n"},
  };
  for (const Case& c : cases) {
    Listing l("0s<space>");
    l.t.console.set_charset(c.charset);
    add_disk(l.t.ctx, name, 100, 1, 0, 0, pack_date(1990, 6, 9), '\f');
    vollist(l.t.ctx);
    EXPECT_EQ(l.t.out(),
              kSortQuestion + "0\n" + kOutputQuestion + "s\n" + header("1") + c.row + kAnyKey);
  }
  Listing l("0dv<ret>");
  add_disk(l.t.ctx, name, 100, 1, 0, 0, pack_date(1990, 6, 9), '\f');
  vollist(l.t.ctx);
  EXPECT_EQ(*l.files.get("V"), crlf(header("1") + name + row_tail + "\f\n"));
}

}  // namespace
}  // namespace disklore::test
