// The real disklore-diff, run as a user runs it: its report, its summary,
// its exit status, and its one message for an input it cannot read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/diff_fixture.h"
#include "export/run_tool.h"
#include "find/read_back.h"

namespace disklore::test {
namespace {

const std::string kDiff = DISKLORE_DIFF_BINARY;

DFile file(std::string path, std::string name, std::string ext, uint32_t size,
           std::optional<std::string> comment = std::nullopt) {
  DFile f;
  f.path = std::move(path);
  f.name = std::move(name);
  f.ext = std::move(ext);
  f.size = size;
  f.comment = std::move(comment);
  return f;
}

struct Program : ::testing::Test {
  Program() {
    dir.put("DISKLORE.BAK", catalogue_bytes({{"WORK",
                                              {file("\\", "README", "", 1234, "read me"),
                                               file("\\GAMES", "PLAY", "EXE", 100000, "fun")}},
                                             {"GONE", {}}}));
    dir.put("DISKLORE.DIR",
            catalogue_bytes({{"WORK",
                              {file("\\", "README", "", 2000, "read me, \"now\""),
                               file("\\OLD\\GAMES", "PLAY", "EXE", 100000, "fun")}}}));
  }
  Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), kDiff);
    return dir.run(args);
  }
  std::string read_back(const std::string& kind, const std::string& text) {
    return test::read_back(dir, kind, text);
  }
  Scratch dir;
};

const char kSummary[] =
    "disklore-diff: disks: 0 added, 1 removed, 0 renamed, 0 changed; files: 0 added, 0 removed, "
    "1 changed, 1 commented, 1 moved\n";

TEST_F(Program, ListsTheChangesAndSaysTheyDiffer) {
  Ran r = run({"DISKLORE.BAK", "DISKLORE.DIR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "~  README           2000   1/ 2/93  10:30:00  WORK        Root  was size 1234\n"
            "*  README           2000   1/ 2/93  10:30:00  WORK        Root  comment \"read me\" "
            "-> \"read me, \"now\"\"\n"
            ">  PLAY     EXE   100000   1/ 2/93  10:30:00  WORK        \\OLD\\GAMES  from \\GAMES\n"
            "-- GONE         free 1024, total 362496, files 0, subdirectories 0, indexed 12/22/26, "
            "bootable N\n");
  EXPECT_EQ(r.err, kSummary);
}

TEST_F(Program, TheSameFileTwiceIsTheSame) {
  Ran r = run({"DISKLORE.DIR", "DISKLORE.DIR"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "disklore-diff: disks: 0 added, 0 removed, 0 renamed, 0 changed; files: 0 added, 0 "
            "removed, 0 changed, 0 commented, 0 moved\n");
}

TEST_F(Program, CsvAndJsonReadBack) {
  Ran csv = run({"--csv", "--disk", "w*", "DISKLORE.BAK", "DISKLORE.DIR"});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(read_back("csv", csv.out),
            "change|disk|path|name|ext|old_disk|old_path|differs|old_size|new_size|old_date|"
            "new_date|old_time|new_time|old_category|new_category|old_comment|new_comment|"
            "old_free|new_free|old_total|new_total|old_files|new_files|old_subdirectories|"
            "new_subdirectories|old_indexed|new_indexed|old_bootable|new_bootable\n"
            "changed|WORK|\\|README||||size|1234|2000|1993-01-02|1993-01-02|10:30:00|10:30:00|||"
            "read me|read me, \"now\"||||||||||||\n"
            "commented|WORK|\\|README||||comment|1234|2000|1993-01-02|1993-01-02|10:30:00|"
            "10:30:00|||read me|read me, \"now\"||||||||||||\n"
            "moved|WORK|\\OLD\\GAMES|PLAY|EXE||\\GAMES||100000|100000|1993-01-02|1993-01-02|"
            "10:30:00|10:30:00|||fun|fun||||||||||||\n");
  EXPECT_EQ(csv.err,
            "disklore-diff: disks: 0 added, 0 removed, 0 renamed, 0 changed; files: 0 added, 0 "
            "removed, 1 changed, 1 commented, 1 moved\n");
  Ran json = run({"--json", "-o", "changes.json", "DISKLORE.BAK", "DISKLORE.DIR"});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.out, "");
  EXPECT_EQ(json.err, kSummary);
  EXPECT_EQ(read_back("json", dir.get("changes.json")),
            "changed|WORK|\\|README||size|1234|2000|1993-01-02|1993-01-02|10:30:00|10:30:00|-|-|"
            "read me|read me, \"now\"\n"
            "commented|WORK|\\|README||comment|1234|2000|1993-01-02|1993-01-02|10:30:00|10:30:00|"
            "-|-|read me|read me, \"now\"\n"
            "moved|WORK|\\OLD\\GAMES|PLAY|EXE|\\GAMES|100000|100000|1993-01-02|1993-01-02|"
            "10:30:00|10:30:00|-|-|fun|fun\n"
            "disk-removed|GONE|1024|362496|0|0|2026-12-22|False\n");
}

TEST_F(Program, UnreadableInputsAreNamedWithTheirReason) {
  const std::string good = dir.get("DISKLORE.DIR");
  dir.put("CUT.DIR", good.substr(0, good.size() - 5));
  dir.put("TEXT.DIR", "hello\r\n");
  dir.put("HUGE.DIR", "DISKLORE\r\nhello\r\n");
  struct Want {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Want> wants = {
      {{"DISKLORE.DIR", "NONE.DIR"},
       "disklore-diff: cannot read NONE.DIR: No such file or directory\n"},
      {{"CUT.DIR", "DISKLORE.DIR"},
       "disklore-diff: CUT.DIR is damaged: the entry of file 2 of 2 is cut short or wrong\n"},
      {{"DISKLORE.DIR", "TEXT.DIR"}, "disklore-diff: TEXT.DIR is not a DISKLORE database\n"},
      {{"DISKLORE.DIR", "."}, "disklore-diff: cannot read .: Is a directory\n"},
      {{"HUGE.DIR", "DISKLORE.DIR"},
       "disklore-diff: HUGE.DIR is too large: it has 3439 files, 25960 disks, 27756 "
       "subdirectories (at most 16379 of each)\n"},
      {{"DISKLORE.DIR"},
       "disklore-diff: a second database file needed\nTry 'disklore-diff --help'.\n"},
      {{"A", "B", "C"},
       "disklore-diff: more than two database files: C\nTry 'disklore-diff --help'.\n"},
      {{"--sums", "DISKLORE.BAK", "DISKLORE.DIR"},
       "disklore-diff: --sums: cannot read DISKLORE.BAK.SUM: No such file or directory\n"},
      {{"-o", "DISKLORE.BAK", "DISKLORE.BAK", "DISKLORE.DIR"},
       "disklore-diff: DISKLORE.BAK is a database file compared; not written over\n"},
      {{"-o", "OTHER.DIR", "DISKLORE.BAK", "CUT.DIR"},
       "disklore-diff: CUT.DIR is damaged: the entry of file 2 of 2 is cut short or wrong\n"},
  };
  dir.put("OTHER.DIR", "");
  for (const Want& w : wants) {
    SCOPED_TRACE(w.args.back());
    Ran r = run(w.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, w.err);
  }
  // Every cut of the file is named as damaged, never read as a smaller
  // catalogue.
  for (size_t n = 1; n < good.size(); ++n) {
    dir.put("CUT.DIR", good.substr(0, n));
    Ran cut = run({"DISKLORE.DIR", "CUT.DIR"});
    EXPECT_EQ(cut.status, 2) << n << " bytes";
    EXPECT_EQ(cut.out, "");
  }
  dir.put("KEPT.CSV", good);
  Ran kept = run({"-o", "KEPT.CSV", "DISKLORE.BAK", "DISKLORE.DIR"});
  EXPECT_EQ(kept.status, 2);
  EXPECT_EQ(kept.err, "disklore-diff: KEPT.CSV is a catalogue; not written over\n");
  EXPECT_EQ(dir.get("KEPT.CSV"), good);
  EXPECT_EQ(dir.get("OTHER.DIR"), "") << "nothing written when an input is damaged";
}

TEST_F(Program, HelpAndVersion) {
  Ran help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: disklore-diff [--csv | --json] [-o FILE] [--disk PATTERN] "
                           "[--sums]\n                     OLD NEW\n",
                           0),
            0u);
  Ran version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "disklore-diff (DISKLORE) " DISKLORE_VERSION "\n");
}

}  // namespace
}  // namespace disklore::test
