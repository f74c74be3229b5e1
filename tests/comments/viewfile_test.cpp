// The file viewer over in-memory diskettes and files: the wrong-disk check,
// the path, the pages of nine lines in the window, the line rules, the
// prompts and the three failure messages.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "comment_screen_support.h"
#include "comments/addcom.h"
#include "comments/viewfile.h"
#include "support/fake_drives.h"
#include "support/memory_files.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

constexpr uint16_t kReadme = 0;  // README in the root of WORK
constexpr uint16_t kPlay = 1;    // PLAY.EXE in \GAMES

struct Viewer {
  explicit Viewer(const std::string& keys, FakeDisk disk = FakeDisk::labelled("WORK"))
      : t(keys, &drives, &files) {
    drives.insert('A', std::move(disk));
    t.make_tables();
    build_small(t.ctx);
  }
  FakeDrives drives;
  MemoryFiles files;
  TestPlatform t;
};

const std::string kContinue =
    "\x1b[24;21H\x1b[1mPF10 to return, any other to continue\x1b[0m\x1b[K<scroll 14-22 0>";
const std::string kEnd = "\x1b[24;21H\x1b[1mPF10 to return\x1b[0m\x1b[K";

std::string line(const std::string& text) {
  return "<scroll 14-22 1>\x1b[23;1H" + text;
}

std::string numbered(int from, int to) {
  std::string out;
  for (int i = from; i <= to; ++i) out += line("line " + std::to_string(i));
  return out;
}

std::string lines_file(int n) {
  std::string out;
  for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\r\n";
  return out;
}

TEST(ViewPath, IsTheDriveTheSubdirectoryAndTheName) {
  Viewer v("");
  EXPECT_EQ(view_path(v.t.ctx, kReadme), "A:\\README.");
  EXPECT_EQ(view_path(v.t.ctx, kPlay), "A:\\GAMES\\PLAY.EXE");
  v.t.ctx.settings.idxdrive = "B:\\";
  EXPECT_EQ(view_path(v.t.ctx, kPlay), "B:\\GAMES\\PLAY.EXE");
}

struct PageCase {
  const char* name;
  std::string file;  // the bytes on the diskette
  const char* keys;
  std::string shown;  // after the first prompt and the cleared window
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(ViewPages, ShowsTheLinesAsTheWindowHoldsThem) {
  const PageCase& c = GetParam();
  Viewer v(c.keys);
  v.files.put("A:\\README.", c.file);
  viewfile(v.t.ctx, kReadme);
  EXPECT_EQ(v.t.out(), kContinue + c.shown);
  EXPECT_EQ(v.t.console.keys_left(), 0u);
}

const std::string k100 = [] {
  std::string s;
  for (int i = 0; i < 100; ++i) s += static_cast<char>('0' + i % 10);
  return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Table, ViewPages,
    ::testing::Values(
        PageCase{"ThreeLinesThenTheEnd", lines_file(3), "<f10>", numbered(1, 3) + kEnd},
        PageCase{"AnEmptyFileGoesStraightToTheEnd", "", "<f10>", kEnd},
        PageCase{"NineLinesPauseOnce", lines_file(9), "x<f10>", numbered(1, 9) + kEnd},
        PageCase{"EveryKeyBringsNineMore", lines_file(20), "xx<f10>", numbered(1, 20) + kEnd},
        PageCase{"PF10AtAPauseReturnsAtOnce", lines_file(20), "<f10>", numbered(1, 9)},
        PageCase{"KeysAtTheEndAreIgnored", lines_file(1), "ab<f1><ret><f10>",
                 numbered(1, 1) + kEnd},
        PageCase{"TabsControlsAndHighBits", "a\tb\x0c\x1b[2J\x07\xC1\xE9\r\n", "<f10>",
                 line("a b..[2J.Ai") + kEnd},
        PageCase{"ACarriageReturnBeforeTheLineEndGoes", "cr\r\r\nlf\n", "<f10>",
                 line("cr") + line("lf") + kEnd},
        PageCase{"ALongLineLosesItsEightiethCharacter", k100 + "\n", "<f10>",
                 line(k100.substr(0, 79)) + line(k100.substr(80)) + kEnd},
        PageCase{"ALastLineWithoutLineEndIsShown", "one\ntwo", "<f10>",
                 line("one") + line("two") + kEnd},
        PageCase{"CtrlZEndsTheText", "one\n\x1atwo\n", "<f10>", line("one") + kEnd},
        PageCase{"AByteOfLineEndWithBitSevenEndsTheLine",
                 "ab\x8a"
                 "cd\n",
                 "<f10>", line("ab") + line("cd") + kEnd}),
    [](const ::testing::TestParamInfo<PageCase>& i) { return std::string(i.param.name); });

TEST(Viewfile, TheWrongDiskIsNamedAndAnyKeyReturns) {
  Viewer v("q", FakeDisk::labelled("OTHER"));
  v.files.put("A:\\README.", "text\n");
  viewfile(v.t.ctx, kReadme);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mWrong disk, label is OTHER         Hit any key..\x1b[K");
  EXPECT_EQ(v.t.console.keys_left(), 0u);
}

TEST(Viewfile, AHostileLabelIsShownHarmlessly) {
  Viewer v("q", FakeDisk::labelled("\x1b[2J\x07x"));
  viewfile(v.t.ctx, kReadme);
  EXPECT_EQ(v.t.out(),
            "\x1b[24;1H\x1b[1mWrong disk, label is \u2190[2J\u2022x        Hit any key..\x1b[K");
}

TEST(Viewfile, ADiskWithoutLabelIsSearchedForTheFile) {
  Viewer v("<f10>", FakeDisk::unlabelled());
  v.files.put("A:\\GAMES\\PLAY.EXE", "MZ\n");
  viewfile(v.t.ctx, kPlay);
  EXPECT_EQ(v.t.out(), kContinue + line("MZ") + kEnd);
}

TEST(Viewfile, AMissingFileOrAnEmptyDriveIsNotFound) {
  Viewer v("qq");
  viewfile(v.t.ctx, kPlay);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mFile A:\\GAMES\\PLAY.EXE not found, hit any key..\x1b[K");
  v.t.console.clear_output();
  v.drives.eject('A');
  v.files.put("A:\\GAMES\\PLAY.EXE", "MZ\n");
  v.files.fail({FileOp::kOpen});
  viewfile(v.t.ctx, kPlay);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mFile A:\\GAMES\\PLAY.EXE not found, hit any key..\x1b[K");
  EXPECT_EQ(v.t.console.keys_left(), 0u);
}

TEST(Viewfile, NoCoreForTheWorkBuffer) {
  Viewer v("q", FakeDisk::unlabelled());
  v.files.put("A:\\README.", "text\n");
  v.t.core.set_budget(v.t.core.used() + 79);
  viewfile(v.t.ctx, kReadme);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mOut of memory, hit any key..\x1b[K");
  EXPECT_EQ(v.t.core.used() + 79, v.t.core.budget());  // nothing kept
}

TEST(Viewfile, AReadErrorEndsTheViewingLikeTheEnd) {
  Viewer v("<f10>");
  v.files.put("A:\\README.", lines_file(3));
  v.files.fail({FileOp::kRead, "A:\\README.", 1, 8});
  viewfile(v.t.ctx, kReadme);
  EXPECT_EQ(v.t.out(), kContinue + numbered(1, 1) + kEnd);
}

TEST(Viewfile, PF9OnTheScreenDrawsTheKeyHelpAgainAndPutsTheCursorBack) {
  Viewer v("0<ret>ab<left><f9><f10><f10>");
  v.files.put("A:\\README.", "hello\n");
  Reports reports;
  addcom(v.t.ctx, reports);
  EXPECT_NE(v.t.out().find("ab\x1b[12;15H" + kContinue + line("hello") + kEnd + key_help() +
                           "\x1b[1m\x1b[12;15H" + kLeaving),
            std::string::npos);
}

}  // namespace
}  // namespace disklore::test
