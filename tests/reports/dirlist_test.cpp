#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "reports/dialogue_texts.h"
#include "reports/listing_fixture.h"
#include "reports/listings.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

const std::string kOutputQuestion = "Output to printer, screen or disk (P/S/D)? ";
const std::string kAnyKey = "Hit any key for main menu...\r\x1b[K";
const std::string kReady = "Ready printer, hit any key... \r\x1b[K";

// The page header: the lead-in in ten columns, the title with the date and
// the year in a field of 20, the page; then the column titles.
std::string header(int page, bool form_feed = false) {
  return std::string(form_feed ? "\f         " : "          ") +
         "DISKLORE Directory Listing December 22, 2026                page " +
         std::to_string(page) + "\n" +
         "  File name      Size     Last updated     Disk volume Subdirectory\n";
}

// The fixed parts of the three files of three_files(), column by column:
// name, extension, size, date, time, disk, subdirectory.
const std::string kLineA = std::string("README   ") + "    " + "    1234" + "  " + "12/ 1/26" +
                           "  " + "10:30:00" + "  " + "WORK       " + " " + "Root";
const std::string kLineB = std::string("PLAY     ") + "EXE " + "  100000" + "  " + " 1/15/90" +
                           "  " + "23:59:58" + "  " + "WORK       " + " " + "\\GAMES";
const std::string kLineC = std::string("NOTES    ") + "TXT " + "      77" + "  " + " 7/ 3/85" +
                           "  " + "10:31:20" + "  " + "WORK       " + " " + "Root";
const std::string kTwenty = "abcdefghijklmnopqrst";

// README in the root without texts; PLAY.EXE in \GAMES with the comment
// "fun" and an empty category; NOTES.TXT in the root with a 20-character
// comment and the category LETTERS.
void three_files(Context& ctx) {
  add_disk(ctx, "WORK       ", 362496, 1024, 3, 1, pack_date(2026, 12, 22), 'N');
  add_subdir(ctx, "\\GAMES", 0);
  add_file(ctx, {"README", "", pack_date(2026, 12, 1), pack_time(10, 30, 0), 1234, 0, 0,
                 std::nullopt, std::nullopt});
  add_file(ctx,
           {"PLAY", "EXE", pack_date(1990, 1, 15), pack_time(23, 59, 58), 100000, 0, 1, "fun", ""});
  add_file(ctx, {"NOTES", "TXT", pack_date(1985, 7, 3), pack_time(10, 31, 20), 77, 0, 0,
                 std::string_view(kTwenty), "LETTERS"});
}

// The three files' lines with the default settings: README and PLAY.EXE
// on one line each, NOTES.TXT's comment on a line of its own with the
// category after it.
const std::string kFileA = kLineA + "\n";
const std::string kFileB = kLineB + "  fun" + "  ()" + "\n";
const std::string kFileC = kLineC + "\n   " + "  " + kTwenty + "  (LETTERS)" + "\n";

std::string crlf(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// P to the disk file L with sort list 0 and selection 0.
const std::string kPrintToFile = "0<ret>dL<ret>0<ret>";
const std::string kPrintToFileShown = kSortMenu + "\x1b[K0\n" + kOutputQuestion + "d" +
                                      "\nEnter disk file name: \x1b[KL\n" + "\n" + kSelMenu +
                                      "\x1b[K0\n";

TEST(Dirlist, FindListsOnTheScreenAndWaits) {
  Listing l("0<ret><space>");
  three_files(l.t.ctx);
  dirlist(l.t.ctx, l.reports, 0);
  EXPECT_EQ(l.t.out(),
            "\n" + kSelMenu + "\x1b[K0\n" + header(1) + kFileA + kFileB + kFileC + kAnyKey);
  EXPECT_EQ(l.t.console.keys_left(), 0u);
}

TEST(Dirlist, PrintToADiskFileInTheCurrentOrder) {
  Listing l(kPrintToFile);
  three_files(l.t.ctx);
  std::vector<uint16_t>& order = l.t.ctx.db.fileorder;
  order[0] = 2;
  order[1] = 0;
  order[2] = 1;
  dirlist(l.t.ctx, l.reports, 1);
  EXPECT_EQ(l.t.out(), kPrintToFileShown) << "no wait after a disk file";
  EXPECT_EQ(*l.files.get("L"), crlf(header(1) + kFileC + kFileA + kFileB));
  EXPECT_EQ(l.t.console.keys_left(), 0u);
}

TEST(Dirlist, PrintToThePrinterAfterItsPause) {
  Listing l("0<ret>p0<ret>x");
  three_files(l.t.ctx);
  dirlist(l.t.ctx, l.reports, 1);
  EXPECT_EQ(l.t.out(),
            kSortMenu + "\x1b[K0\n" + kOutputQuestion + "p\n" + kSelMenu + "\x1b[K0\n" + kReady);
  EXPECT_EQ(l.printer(), crlf(header(1) + kFileA + kFileB + kFileC));
}

TEST(Dirlist, Layouts) {
  struct Case {
    const char* what;
    uint16_t prwidth = 80, prlines = 66;
    char oneline = 'Y', pagepause = 'N', nocomments = 'N';
    std::string listing;
  };
  const std::string own = "\n   ";
  const Case cases[] = {
      {"the defaults", 80, 66, 'Y', 'N', 'N', header(1) + kFileA + kFileB + kFileC},
      {"oneline off: each text on a line of its own", 80, 66, 'N', 'N', 'N',
       header(1) + kFileA + kLineB + own + "  fun" + own + "  ()\n" + kLineC + own + "  " +
           kTwenty + own + "  (LETTERS)\n"},
      {"nocomments: file lines only", 80, 66, 'Y', 'N', 'Y',
       header(1) + kLineA + "\n" + kLineB + "\n" + kLineC + "\n"},
      {"width 81 keeps the 20-character comment, the category goes below", 81, 66, 'Y', 'N', 'N',
       header(1) + kFileA + kFileB + kLineC + "  " + kTwenty + own + "  (LETTERS)\n"},
      {"width 66: PLAY.EXE's comment to the last column, its category below", 66, 66, 'Y', 'N', 'N',
       header(1) + kFileA + kLineB + "  fun" + own + "  ()\n" + kFileC},
      {"3 lines a page: a file and all its lines start a new page", 80, 3, 'Y', 'N', 'N',
       header(1) + kFileA + header(2, true) + kFileB + header(3, true) + kFileC},
      {"4 lines: NOTES.TXT's two lines do not fit after PLAY.EXE", 80, 4, 'Y', 'N', 'N',
       header(1) + kFileA + kFileB + header(2, true) + kFileC},
      {"6 lines: one page", 80, 6, 'Y', 'N', 'N', header(1) + kFileA + kFileB + kFileC},
      {"2 lines: page 1 holds only its header", 80, 2, 'Y', 'N', 'N',
       header(1) + header(2, true) + kFileA + header(3, true) + kFileB + header(4, true) + kFileC},
      {"0 lines too", 80, 0, 'Y', 'N', 'N',
       header(1) + header(2, true) + kFileA + header(3, true) + kFileB + header(4, true) + kFileC},
      {"pauses on a disk file: headers without form feeds", 80, 3, 'Y', 'Y', 'N',
       header(1) + kFileA + header(2) + kFileB + header(3) + kFileC},
      {"nocomments counts no text lines", 80, 4, 'Y', 'N', 'Y',
       header(1) + kLineA + "\n" + kLineB + "\n" + header(2, true) + kLineC + "\n"},
  };
  for (const Case& c : cases) {
    Listing l(kPrintToFile);
    three_files(l.t.ctx);
    Settings& s = l.t.ctx.settings;
    s.prwidth = c.prwidth;
    s.prlines = c.prlines;
    s.oneline = c.oneline;
    s.pagepause = c.pagepause;
    s.nocomments = c.nocomments;
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(l.t.out(), kPrintToFileShown) << c.what;
    EXPECT_EQ(*l.files.get("L"), crlf(c.listing)) << c.what;
  }
}

// Every page, not only the first, holds at most the lines per page: a
// page begun at a break counts its header and all the lines of the file
// that broke it. The three files twice: lines 1, 1, 2, 1, 1, 2.
TEST(Dirlist, LaterPagesHoldNoMoreThanTheLinesPerPage) {
  struct Case {
    uint16_t prlines;
    char pagepause;
    std::string listing;
  };
  const Case cases[] = {
      {4, 'N',
       header(1) + kFileA + kFileB + header(2, true) + kFileC + header(3, true) + kFileA + kFileB +
           header(4, true) + kFileC},
      {5, 'N',
       header(1) + kFileA + kFileB + header(2, true) + kFileC + kFileA + header(3, true) + kFileB +
           kFileC},
      {5, 'Y',
       header(1) + kFileA + kFileB + header(2) + kFileC + kFileA + header(3) + kFileB + kFileC},
      {6, 'N', header(1) + kFileA + kFileB + kFileC + header(2, true) + kFileA + kFileB + kFileC},
      {3, 'N',
       header(1) + kFileA + header(2, true) + kFileB + header(3, true) + kFileC + header(4, true) +
           kFileA + header(5, true) + kFileB + header(6, true) + kFileC},
  };
  for (const Case& c : cases) {
    Listing l(kPrintToFile);
    three_files(l.t.ctx);
    for (uint16_t f = 0; f < 3; ++f) {
      const FileRec& r = l.t.ctx.db.file(f);
      auto text = [](const Text& t) {
        return t ? std::optional<std::string_view>(*t) : std::nullopt;
      };
      add_file(l.t.ctx, {r.name_sv(), r.ext_sv(), r.date, r.time, r.size, r.disk, r.subdir,
                         text(r.comment), text(r.category)});
    }
    l.t.ctx.settings.prlines = c.prlines;
    l.t.ctx.settings.pagepause = c.pagepause;
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(*l.files.get("L"), crlf(c.listing)) << c.prlines << " lines, pause " << c.pagepause;
  }
}

TEST(Dirlist, PausesOnThePrinterBeforeEachNewPage) {
  Listing l("0<ret>p0<ret>abc");
  three_files(l.t.ctx);
  l.t.ctx.settings.prlines = 3;
  l.t.ctx.settings.pagepause = 'Y';
  dirlist(l.t.ctx, l.reports, 1);
  EXPECT_EQ(l.t.out(), kSortMenu + "\x1b[K0\n" + kOutputQuestion + "p\n" + kSelMenu + "\x1b[K0\n" +
                           kReady + kReady + kReady);
  EXPECT_EQ(l.printer(), crlf(header(1) + kFileA + header(2) + kFileB + header(3) + kFileC));
  EXPECT_EQ(l.t.console.keys_left(), 0u);
}

TEST(Dirlist, NoFileSelectedStillWritesTheHeader) {
  Listing l("0<ret>dL<ret>3<ret>NONE<ret>");
  three_files(l.t.ctx);
  dirlist(l.t.ctx, l.reports, 1);
  EXPECT_EQ(*l.files.get("L"), crlf(header(1)));
}

TEST(Dirlist, RefusedAnswersAndAbandonedDialogues) {
  struct Case {
    const char* what;
    std::string keys;
    std::string out;
    bool file_left;  // an empty L stays behind
  };
  const std::string sorted = kSortMenu + "\x1b[K0\n" + kOutputQuestion;
  const Case cases[] = {
      {"sort dialogue abandoned: nothing more", "<ret>", kSortMenu + "\n", false},
      {"output key x", "0<ret>x", sorted + "x\n\aWhat?\n", false},
      {"output key ENTER", "0<ret><ret>", sorted + "\r\n\aWhat?\n", false},
      {"an arrow at the output question", "0<ret><down>", sorted + "\n\aWhat?\n", false},
      {"empty file name", "0<ret>d<ret>", sorted + "d\nEnter disk file name: \n\n\aWhat?\n", false},
      {"a file that cannot be opened, with the bell", "0<ret>dBAD<ret>",
       sorted + "d\nEnter disk file name: \x1b[KBAD\n\n\aUnable to open BAD for output\n", false},
      {"selection abandoned: the file made stays, empty", "0<ret>dL<ret><ret>",
       sorted + "d\nEnter disk file name: \x1b[KL\n\n" + kSelMenu + "\n", true},
  };
  for (const Case& c : cases) {
    Listing l(c.keys);
    l.files.fail({FileOp::kOpen, "BAD"});
    three_files(l.t.ctx);
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(l.t.out(), c.out) << c.what;
    EXPECT_EQ(l.t.console.keys_left(), 0u) << c.what;
    EXPECT_EQ(l.files.get("L"), c.file_left ? std::optional<std::string>("") : std::nullopt)
        << c.what;
  }
}

// A disk file that holds a catalogue (the one in use, a .BAK, any database
// file) is refused as a file that cannot be opened, and stays as it was; a
// text that only begins with the word is written over.
TEST(Dirlist, AListingNeverTakesThePlaceOfACatalogue) {
  // An empty catalogue: no disks, "Root", no files.
  const std::string catalogue = std::string("DISKLORE\n2.01\n\0\0\1\0\0\0\0\0Root\n", 27);
  const std::string sorted = kSortMenu + "\x1b[K0\n" + kOutputQuestion;
  for (const char* name : {"DISKLORE.DIR", "DISKLORE.BAK", "OLD.CAT"}) {
    Listing l(std::string("0<ret>d") + name + "<ret>");
    l.files.put(name, catalogue);
    three_files(l.t.ctx);
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(l.t.out(), sorted + "d\nEnter disk file name: \x1b[K" + name +
                             "\n\n\aUnable to open " + name + " for output\n");
    EXPECT_EQ(l.files.get(name), catalogue) << name;
    EXPECT_EQ(l.t.console.keys_left(), 0u) << name;
  }
  // Any other file is replaced, a text whose first line reads DISKLORE
  // too.
  for (const char* text : {"DISKLORE\r\nnot a catalogue", "DISKLORE\nnotes on the box\n",
                           "DISKLORE\n2.01\n", "DISKLORE\n"}) {
    Listing l(kPrintToFile);
    l.files.put("L", text);
    three_files(l.t.ctx);
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(*l.files.get("L"), crlf(header(1) + kFileA + kFileB + kFileC)) << text;
  }
}

TEST(Dirlist, AFailedWriteStopsWithTheMessage) {
  // The writes: 1 the header; README 2 its line, 3 the line end; PLAY.EXE
  // 4 to 7; NOTES.TXT 8 its line, 9 the own-line start, 10 the comment,
  // 11 the category, 12 the line end.
  struct Case {
    const char* what;
    Fault fault;
    std::string left;
  };
  const Case cases[] = {
      {"the header", {FileOp::kWrite, "L", 1}, ""},
      {"a file line", {FileOp::kWrite, "L", 4}, header(1) + kFileA},
      {"the own-line start", {FileOp::kWrite, "L", 9}, header(1) + kFileA + kFileB + kLineC},
      {"a comment", {FileOp::kWrite, "L", 10}, header(1) + kFileA + kFileB + kLineC + "\n   "},
      {"a category", {FileOp::kWrite, "L", 6}, header(1) + kFileA + kLineB + "  fun"},
      {"the last line end",
       {FileOp::kWrite, "L", 12},
       header(1) + kFileA + kFileB + kLineC + "\n   " + "  " + kTwenty + "  (LETTERS)"},
      {"the close", {FileOp::kClose, "L", 1}, header(1) + kFileA + kFileB + kFileC},
  };
  for (const Case& c : cases) {
    Listing l(kPrintToFile);
    three_files(l.t.ctx);
    l.files.fail(c.fault);
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(l.t.out(), kPrintToFileShown + "\aOutput error (full disk?)\n") << c.what;
    EXPECT_EQ(*l.files.get("L"), crlf(c.left)) << c.what;
    EXPECT_EQ(l.t.ctx.db.nf, 3) << c.what;
    EXPECT_FALSE(l.t.ctx.db.modified) << c.what;
  }
}

TEST(Dirlist, TheDiskFillingMidwayStopsAtTheByteItFilled) {
  const std::string whole = crlf(header(1) + kFileA + kFileB + kFileC);
  for (size_t at : {size_t{0}, size_t{100}, whole.size() - 2}) {
    Listing m(kPrintToFile);
    three_files(m.t.ctx);
    m.files.fail({FileOp::kWrite, "L", 1, at});
    dirlist(m.t.ctx, m.reports, 1);
    EXPECT_EQ(m.t.out(), kPrintToFileShown + "\aOutput error (full disk?)\n") << at;
    EXPECT_EQ(*m.files.get("L"), whole.substr(0, at)) << at;
  }
}

TEST(Dirlist, AScreenThatFailsSkipsTheWait) {
  Listing l("0<ret>");
  three_files(l.t.ctx);
  l.files.fail({FileOp::kWrite, "CON", 3});
  dirlist(l.t.ctx, l.reports, 0);
  EXPECT_EQ(l.t.out(),
            "\n" + kSelMenu + "\x1b[K0\n" + header(1) + kLineA + "\aOutput error (full disk?)\n");
}

TEST(Dirlist, BreakAsksBeforeTheNextFile) {
  struct Case {
    const char* what;
    int at_write;
    std::string answer;
    std::string before, after;  // the listing before and after the question
  };
  const Case cases[] = {
      {"N goes on with the file that was due", 3, "n", kFileA, kFileB + kFileC},
      {"Y closes as at the end", 3, "y", kFileA, ""},
      {"a break inside a file's texts waits for its end", 10, "n", kFileA + kFileB + kFileC, ""},
      {"a break while the header goes out", 1, "y", "", ""},
  };
  for (const Case& c : cases) {
    // On the screen: the question comes between the lines, in one
    // transcript with the listing.
    Listing l("0<ret>" + c.answer + "<space>");
    three_files(l.t.ctx);
    l.break_at_write(c.at_write);
    dirlist(l.t.ctx, l.reports, 0);
    bool asked = c.at_write < 8;
    EXPECT_EQ(l.t.out(), "\n" + kSelMenu + "\x1b[K0\n" + header(1) + c.before +
                             (asked ? "Abort printing (Y/N)? " + c.answer + "\n" : "") + c.after +
                             kAnyKey)
        << c.what;
    EXPECT_EQ(l.t.console.keys_left(), asked ? 0u : 1u) << c.what;
  }
}

TEST(Dirlist, BreakDuringAPrintToAFileLosesAndRepeatsNothing) {
  for (const char* answer : {"n", "y"}) {
    Listing l("0<ret>dL<ret>0<ret>" + std::string(answer));
    three_files(l.t.ctx);
    l.break_at_write(5);  // while PLAY.EXE's comment goes out
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_EQ(l.t.out(), kPrintToFileShown + "Abort printing (Y/N)? " + answer + "\n");
    EXPECT_EQ(*l.files.get("L"),
              crlf(header(1) + kFileA + kFileB + (answer[0] == 'n' ? kFileC : "")))
        << answer;
    EXPECT_EQ(l.files.journal().back(), "close L");
  }
}

TEST(Dirlist, OutsideBytesHarmlessOnTheScreenExactInAFile) {
  const std::string comment = "\x1b[2J\x1b]0;owned\x07";
  const std::string category =
      "\x9b"
      "31m\x7f";
  for (bool screen : {true, false}) {
    Listing l(screen ? "0<ret><space>" : kPrintToFile);
    l.t.console.set_charset(ScreenCharset::kAscii);
    add_disk(l.t.ctx, "W\x1b[H       ", 1, 1, 1, 0, 0, 'N');
    add_file(l.t.ctx, {"A\x1b", "\x9b", pack_date(2000, 1, 1), 0, 1, 0, 0,
                       std::string_view(comment), std::string_view(category)});
    dirlist(l.t.ctx, l.reports, screen ? 0 : 1);
    std::string line = std::string("A?       ") + "?   " + "       1" + "  " + " 1/ 1/ 0" + "  " +
                       " 0:00:00" + "  " + "W?[H       " + " " + "Root";
    if (screen) {
      EXPECT_EQ(l.t.out(), "\n" + kSelMenu + "\x1b[K0\n" + header(1) + line + "  ?[2J?]0;owned?" +
                               "\n   " + "  (?31m?)" + "\n" + kAnyKey);
    } else {
      std::string exact = std::string("A\x1b       ") + "\x9b   " + line.substr(13, 30) +
                          "W\x1b[H       " + " " + "Root";
      EXPECT_EQ(*l.files.get("L"),
                crlf(header(1) + exact + "  " + comment + "\n   " + "  (" + category + ")\n"));
    }
  }
}

TEST(Dirlist, ADiskFileNamedConIsTheScreenAndShowsOutsideBytesHarmlessly) {
  for (const char* name : {"CON", "CON.TXT", "A:\\X\\CON"}) {
    Listing l("0<ret>d" + std::string(name) + "<ret>0<ret><space>");
    l.t.console.set_charset(ScreenCharset::kAscii);
    add_disk(l.t.ctx, "W          ", 1, 1, 1, 0, 0, 'N');
    add_file(l.t.ctx, {"A", "", pack_date(2000, 1, 1), 0, 1, 0, 0,
                       std::string_view("\x1b]0;owned\x07"), std::nullopt});
    dirlist(l.t.ctx, l.reports, 1);
    EXPECT_NE(l.t.out().find("  ?]0;owned?\n"), std::string::npos) << name;
    EXPECT_EQ(l.t.out().find("\x1b]0;"), std::string::npos) << name;
  }
}

TEST(Dirlist, OutsideBytesOnAUtf8ScreenAreTheirCodePageCharacters) {
  Listing l("0<ret><space>");
  add_disk(l.t.ctx, "W\x1b[H       ", 1, 1, 1, 0, 0, 'N');
  add_file(l.t.ctx, {"A\x1b", "\x9b", pack_date(2000, 1, 1), 0, 1, 0, 0,
                     std::string_view("\x82t\xe9"), std::nullopt});
  dirlist(l.t.ctx, l.reports, 0);
  // The columns are laid out on the bytes: one character for each.
  std::string line = std::string("A\u2190       ") + "\u00a2   " + "       1" + "  " + " 1/ 1/ 0" +
                     "  " + " 0:00:00" + "  " + "W\u2190[H       " + " " + "Root" +
                     "  \u00e9t\u0398";
  EXPECT_NE(l.t.out().find(line + "\n"), std::string::npos) << l.t.out();
}

// A disk's name ends at a NUL a catalogue holds in it, as the PC's string
// did: the rest of its 11 bytes is no part of it, on the screen or in a
// file.
TEST(Dirlist, ADiskNameEndsAtItsNul) {
  for (bool screen : {true, false}) {
    Listing l(screen ? "0<ret><space>" : kPrintToFile);
    add_disk(l.t.ctx, std::string_view("A\0GARBAGE  ", 11), 1, 1, 1, 0, 0, 'N');
    add_file(l.t.ctx, {"F", "", pack_date(2000, 1, 1), 0, 1, 0, 0, std::nullopt, std::nullopt});
    dirlist(l.t.ctx, l.reports, screen ? 0 : 1);
    const std::string line = std::string("F        ") + "    " + "       1" + "  " + " 1/ 1/ 0" +
                             "  " + " 0:00:00" + "  " + "A          " + " " + "Root\n";
    if (screen)
      EXPECT_EQ(l.t.out(), "\n" + kSelMenu + "\x1b[K0\n" + header(1) + line + kAnyKey);
    else
      EXPECT_EQ(*l.files.get("L"), crlf(header(1) + line));
  }
}

// The catalogue's sizes are unsigned 32 bits: 2 GiB and more are no
// negative numbers, and the column widens for them.
TEST(Dirlist, SizesOfTwoGigabytesAndMoreAreUnsigned) {
  Listing l(kPrintToFile);
  add_disk(l.t.ctx, "W          ", 1, 1, 3, 0, 0, 'N');
  const uint16_t d = pack_date(2000, 1, 1);
  add_file(l.t.ctx, {"TWO", "", d, 0, 2147483648u, 0, 0, std::nullopt, std::nullopt});
  add_file(l.t.ctx, {"THREE", "", d, 0, 3221225472u, 0, 0, std::nullopt, std::nullopt});
  add_file(l.t.ctx, {"FULL", "", d, 0, 0xFFFFFFFF, 0, 0, std::nullopt, std::nullopt});
  dirlist(l.t.ctx, l.reports, 1);
  const std::string rest =
      std::string("  ") + " 1/ 1/ 0" + "  " + " 0:00:00" + "  " + "W          " + " " + "Root\n";
  EXPECT_EQ(*l.files.get("L"),
            crlf(header(1) + "TWO      " + "    " + "2147483648" + rest + "THREE    " + "    " +
                 "3221225472" + rest + "FULL     " + "    " + "4294967295" + rest));
}

// Line ends and form feeds in a catalogue's names and texts (a comment
// SAFE, Ctrl-L, EVIL would clear the screen) show as their characters on
// the screen, however the listing reaches it, while the listing's own line
// ends pass; a file keeps the bytes.
TEST(Dirlist, LineEndsAndFormFeedsFromTheCatalogueAreCharactersOnTheScreen) {
  struct Case {
    const char* what;
    std::string keys;
    uint16_t print;
    ScreenCharset charset;
    const char *ff, *cr, *lf;  // as they show
    bool waits = true;         // the screen's wait at the end
  };
  const Case cases[] = {
      {"F on a UTF-8 screen", "0<ret><space>", 0, ScreenCharset::kUtf8, "\u2640", "\u266A",
       "\u25D9"},
      {"F on an 8-bit screen", "0<ret><space>", 0, ScreenCharset::kAscii, "?", "?", "?"},
      {"P to the screen", "0<ret>s0<ret><space>", 1, ScreenCharset::kUtf8, "\u2640", "\u266A",
       "\u25D9"},
      {"P to a file named CON", "0<ret>dCON<ret>0<ret>", 1, ScreenCharset::kAscii, "?", "?", "?",
       false},
  };
  for (const Case& c : cases) {
    Listing l(c.keys);
    l.t.console.set_charset(c.charset);
    add_disk(l.t.ctx, "W\fX\r\n      ", 1, 1, 1, 1, 0, 'N');
    add_subdir(l.t.ctx, "\\S\fD", 0);
    add_file(l.t.ctx, {"A\rB", "\n", pack_date(2000, 1, 1), 0, 1, 0, 1, "SAFE\fEVIL", "C\r\nD"});
    dirlist(l.t.ctx, l.reports, c.print);
    const std::string& out = l.t.out();
    const std::string shown = std::string("A") + c.cr + "B      " + c.lf + "   " + "       1" +
                              "  " + " 1/ 1/ 0" + "  " + " 0:00:00" + "  " + "W" + c.ff + "X" +
                              c.cr + c.lf + "      " + " " + "\\S" + c.ff + "D" + "  SAFE" + c.ff +
                              "EVIL" + "  (C" + c.cr + c.lf + "D)" + "\n";
    const size_t from = out.find(header(1));
    ASSERT_NE(from, std::string::npos) << c.what << "\n" << out;
    EXPECT_EQ(out.substr(from), header(1) + shown + (c.waits ? kAnyKey : "")) << c.what;
  }
  Listing l(kPrintToFile);
  add_disk(l.t.ctx, "W\fX\r\n      ", 1, 1, 1, 1, 0, 'N');
  add_subdir(l.t.ctx, "\\S\fD", 0);
  add_file(l.t.ctx, {"A\rB", "\n", pack_date(2000, 1, 1), 0, 1, 0, 1, "SAFE\fEVIL", "C\r\nD"});
  dirlist(l.t.ctx, l.reports, 1);
  EXPECT_EQ(*l.files.get("L"), crlf(header(1) + "A\rB      \n   " + "       1" + "  " + " 1/ 1/ 0" +
                                    "  " + " 0:00:00" + "  " + "W\fX\r\n      " + " " + "\\S\fD" +
                                    "  SAFE\fEVIL" + "  (C\r\nD)\n"));
}

}  // namespace
}  // namespace disklore::test
