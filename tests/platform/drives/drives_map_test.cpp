#include "platform/host/drives/drive_map.h"

#include <gtest/gtest.h>

namespace disklore {
namespace {

std::string describe(const DriveMap& m) {
  std::string s;
  for (const DriveLine& d : m.drives) {
    s += std::string(1, d.drive) + ":";
    for (const std::string& p : d.paths) s += " [" + p + "]";
    if (d.label) s += " label[" + *d.label + "]";
    if (d.label_from_file) s += " label=file";
    if (d.label_auto) s += " label=auto";
    if (d.advance) s += " advance";
    if (d.follow) s += " follow";
    s += " @" + std::to_string(d.line) + "\n";
  }
  if (m.printer)
    s += std::string("PRN: ") + (m.printer->command ? "|" : "") + "[" + m.printer->target + "]\n";
  for (const MapNotice& d : m.diagnostics) s += "! " + d.text + "\n";
  return s;
}

struct Case {
  const char* what;
  const char* text;
  const char* parsed;
};

TEST(DriveMapParser, LinesAsWritten) {
  const Case cases[] = {
      {"empty map", "", ""},
      {"comments and blank lines", "# drives\n\n   \t\n  # indented\n", ""},
      {"a folder", "C: .\n", "C: [.] @1\n"},
      {"lower-case letter", "d: /mnt/d\n", "D: [/mnt/d] @1\n"},
      {"comment after the source", "B: /dev/sdb   # the stick\n", "B: [/dev/sdb] @1\n"},
      {"hash inside a word is part of it", "B: /x/a#b\n", "B: [/x/a#b] @1\n"},
      {"home folder", "A: ~/floppies/*.img\n", "A: [/home/me/floppies/*.img] @1\n"},
      {"home folder alone", "E: ~\n", "E: [/home/me] @1\n"},
      {"other user's home is not expanded", "E: ~bob/x\n", "E: [~bob/x] @1\n"},
      {"quoted path with blanks", "D: \"/media/me/My Backup\" label=BACKUP\n",
       "D: [/media/me/My Backup] label[BACKUP] @1\n"},
      {"quoted and bare pieces join", "A: ~/\"My Floppies\"/*.img\n",
       "A: [/home/me/My Floppies/*.img] @1\n"},
      {"quoted tilde is literal", "A: \"~/x\"\n", "A: [~/x] @1\n"},
      {"quoted label", "D: /m label=\"MY DISK\"\n", "D: [/m] label[MY DISK] @1\n"},
      {"swap list", "A: one.img two.img three.img\n", "A: [one.img] [two.img] [three.img] @1\n"},
      {"a swap list that advances", "A: ~/box/*.img ~/box/*.iso Advance # a box\n",
       "A: [/home/me/box/*.img] [/home/me/box/*.iso] advance @1\n"},
      {"a file named advance", "A: \"advance\" ./advance\n", "A: [advance] [./advance] @1\n"},
      {"comments that follow moved files", "A: ~/box/*.img FOLLOW \"follow\"\n",
       "A: [/home/me/box/*.img] [follow] follow @1\n"},
      {"CR LF line ends", "C: .\r\nB: /b\r\n", "C: [.] @1\nB: [/b] @2\n"},
      {"last line without LF", "C: .", "C: [.] @1\n"},
      {"printer file", "PRN: listing.txt\n", "PRN: [listing.txt]\n"},
      {"printer file in home", "prn: ~/print.txt\n", "PRN: [/home/me/print.txt]\n"},
      {"printer command with its comment", "PRN: |lp -d office   # the office\n",
       "PRN: |[lp -d office]\n"},
      {"printer command keeps a hash inside a word", "PRN: | lpr -T a#b\n", "PRN: |[lpr -T a#b]\n"},
      {"LPT1 is the printer", "LPT1: out.prn\n", "PRN: [out.prn]\n"},
      {"a later line replaces an earlier one", "A: a.img\nB: b.img\nA: c.img\n",
       "A: [c.img] @3\nB: [b.img] @2\n"
       "! MAP line 3: drive A: is given again; this line replaces line 1: A: c.img\n"},
      {"bad lines are reported, the rest applies",
       "C: .\nHELLO\nAA: x\n1: x\nB:\nD: \"/unclosed\nE: /e label=\nPRN:\nPRN: |  \nPRN: a b\nF: "
       "/f\n",
       "C: [.] @1\nF: [/f] @11\n"
       "! MAP line 2: expected a drive letter and colon (A: to Z:) or PRN:: HELLO\n"
       "! MAP line 3: expected a drive letter and colon (A: to Z:) or PRN:: AA: x\n"
       "! MAP line 4: expected a drive letter and colon (A: to Z:) or PRN:: 1: x\n"
       "! MAP line 5: no source given for the drive: B:\n"
       "! MAP line 6: a quote is not closed: D: \"/unclosed\n"
       "! MAP line 7: label= needs a name: E: /e label=\n"
       "! MAP line 8: no printer file or |command given: PRN:\n"
       "! MAP line 9: no command after \"|\": PRN: |  \n"
       "! MAP line 10: the printer takes one file name or a |command: PRN: a b\n"},
      {"a drive given only a label", "D: label=X\n",
       "! MAP line 1: no source given for the drive: D: label=X\n"},
      {"a label with control characters is refused",
       "D: /d label=A\x1b[2J\nE: /e label=\"B\x7f\"\n",
       "! MAP line 1: label= holds a control character: D: /d label=A\x1b[2J\n"
       "! MAP line 2: label= holds a control character: E: /e label=\"B\x7f\"\n"},
      {"labels from the file names", "A: ~/box/*.iso label=file advance\n",
       "A: [/home/me/box/*.iso] label=file advance @1\n"},
      {"label=file in any case", "A: a.img LABEL=File\n", "A: [a.img] label=file @1\n"},
      {"a folder labelled FILE is quoted", "D: /d label=\"FILE\"\nE: /e \"label=file\"\n",
       "D: [/d] label[FILE] @1\nE: [/e] label[file] @2\n"},
      {"the last label word counts",
       "D: /d label=file label=X\nE: /e label=X label=file\nF: /f label=file label=auto\n"
       "G: /g label=auto label=file\n",
       "D: [/d] label[X] @1\nE: [/e] label=file @2\nF: [/f] label=auto @3\n"
       "G: [/g] label=file @4\n"},
      {"labels of the disks, else from the file names", "A: box/*.img Label=AUTO advance\n",
       "A: [box/*.img] label=auto advance @1\n"},
      {"a folder labelled AUTO is quoted", "D: /d label=\"AUTO\"\nE: /e \"label=auto\"\n",
       "D: [/d] label[AUTO] @1\nE: [/e] label[auto] @2\n"},
      {"a label with bytes from 80h is taken", "D: /d label=CAF\x90\n",
       "D: [/d] label[CAF\x90] @1\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(parse_drive_map(c.text, "/home/me", "MAP")), c.parsed) << c.what;
  }
}

// Each notice carries the number of its line, so that those found later,
// when the drives are set up, can join them in line order.
TEST(DriveMapParser, NoticesKeepTheirLineNumbers) {
  DriveMap m = parse_drive_map("C: .\nHELLO\n\nB:\nA: a\nA: b\n", "/home/me", "MAP");
  std::vector<int> lines;
  for (const MapNotice& n : m.diagnostics) lines.push_back(n.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 4, 6}));
}

}  // namespace
}  // namespace disklore
