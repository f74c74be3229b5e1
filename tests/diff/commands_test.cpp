// The backup W would keep and the catalogue saved over it, after each
// menu command that changes a catalogue (A replacing a disk, C, N, R), run
// on the scripted console: what the diff of the two says.

#include <gtest/gtest.h>

#include <string>

#include "comments/addcom.h"
#include "diff/catalogue_diff.h"
#include "diff/diff_report.h"
#include "indexing/diskadd.h"
#include "shell/diskcmds.h"
#include "storage/write_database.h"
#include "support/fake_drives.h"
#include "support/memory_files.h"

namespace disklore::test {
namespace {

std::string bytes_of(const Database& db) {
  MemoryFiles files;
  {
    auto out = files.open("DB", OpenMode::kWriteBinary);
    EXPECT_TRUE(write_database(db, *out));
  }
  return *files.get("DB");
}

LoadResult loaded(const std::string& bytes, CoreMeter& core) {
  MemoryFiles files;
  files.put("DB", bytes);
  auto in = files.open("DB", OpenMode::kReadBinary);
  Reader r(*in);
  return read_database(r, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core);
}

// The listing of the changes from `before` to `after`, and their summary.
std::string diff_listing(const std::string& before, const std::string& after) {
  CoreMeter core(CoreMeter::kUnlimited);
  const LoadResult a = loaded(before, core), b = loaded(after, core);
  EXPECT_EQ(a.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(b.outcome, LoadOutcome::kComplete);
  const std::vector<Change> changes = diff_catalogues(a.tables, b.tables);
  MemoryFiles files;
  {
    auto out = files.open("OUT", OpenMode::kWriteBinary);
    Writer w(*out);
    EXPECT_TRUE(write_diff(DiffSides{a.tables, b.tables}, changes,
                           DiffLook{DiffFormat::kListing, false, ScreenCharset::kUtf8}, w));
  }
  return *files.get("OUT") + diff_summary(changes) + "\n";
}

// Two diskettes, WORK and GAMES, catalogued with A and a comment given to
// every file with C.
struct Shelves {
  Shelves() {
    t.make_tables();
    FakeDisk work = FakeDisk::labelled("WORK");
    work.file("\\LETTER.TXT", 1200).file("\\README", 300).file("\\DOCS\\NOTE.TXT", 40);
    FakeDisk games = FakeDisk::labelled("GAMES");
    games.file("\\PAC.EXE", 40000);
    t.drives.load('A', {work, games});
    t.console.feed("<space><f12><space>x");
    diskadd(t.ctx);
    Reports reports;
    t.console.feed("0<ret>c1<ret><f5>c2<ret><f5>c3<ret><f5>c4<ret><f5>");
    addcom(t.ctx, reports);
    EXPECT_EQ(t.console.keys_left(), 0u);
    t.console.clear_output();
    backup = bytes_of(t.ctx.db);
  }
  std::string diff_now() { return diff_listing(backup, bytes_of(t.ctx.db)); }
  DiskPlatform t;
  std::string backup;
};

struct Shelf : ::testing::Test, Shelves {};

TEST_F(Shelf, NothingDoneNothingChanged) {
  EXPECT_EQ(diff_now(),
            "disks: 0 added, 0 removed, 0 renamed, 0 changed; files: 0 added, 0 removed, 0 "
            "changed, 0 commented, 0 moved\n");
}

// WORK read again after README was deleted, NOTE.TXT moved from \DOCS
// into \OLD and NEW.TXT written; with "follow" NOTE.TXT keeps its comment.
TEST_F(Shelf, AReplacingADiskReadAgain) {
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "follow" : "without follow");
    Shelves s;
    s.t.drives.swap('A');  // WORK back in the drive
    FakeDisk* work = s.t.drives.disk('A');
    ASSERT_TRUE(work->remove("\\README"));
    ASSERT_TRUE(work->remove("\\DOCS\\NOTE.TXT"));
    work->file("\\OLD\\NOTE.TXT", 40).file("\\NEW.TXT", 5);
    if (follow) s.t.drives.following = "A";
    s.t.console.feed("<space>yx");
    diskadd(s.t.ctx);
    ASSERT_NE(s.t.out().find("Volume WORK        replaced"), std::string::npos) << s.t.out();
    const std::string moved =
        ">  NOTE     TXT       40   1/ 1/25  12:00:00  WORK        \\OLD  from \\DOCS\n";
    EXPECT_EQ(s.diff_now(),
              "~~ WORK         subdirectories 1 -> 2\n"
              "+  NEW      TXT        5   1/ 1/25  12:00:00  WORK        Root\n"
              "-  README            300   1/ 1/25  12:00:00  WORK        Root  c2\n" +
                  moved +
                  (follow ? ""
                          : "*  NOTE     TXT       40   1/ 1/25  12:00:00  WORK        \\OLD  "
                            "comment \"c3\" -> (none)\n") +
                  "disks: 0 added, 0 removed, 0 renamed, 1 changed; files: 1 added, 1 removed, 0 "
                  "changed, " +
                  (follow ? "0" : "1") + " commented, 1 moved\n");
  }
}

TEST_F(Shelf, CCommentsAFile) {
  Reports reports;
  t.console.feed("0<ret>other<ret>CAT<f5><f10>");
  addcom(t.ctx, reports);
  EXPECT_EQ(diff_now(),
            "*  LETTER   TXT     1200   1/ 1/25  12:00:00  WORK        Root  comment \"c1\" -> "
            "\"other\"  category (none) -> \"CAT\"\n"
            "disks: 0 added, 0 removed, 0 renamed, 0 changed; files: 0 added, 0 removed, 0 "
            "changed, 1 commented, 0 moved\n");
}

TEST_F(Shelf, NRenamesADisk) {
  t.console.feed("games<ret>play<ret>");
  rename_disk(t.ctx);
  EXPECT_EQ(diff_now(),
            ">> PLAY         from GAMES\n"
            "disks: 0 added, 0 removed, 1 renamed, 0 changed; files: 0 added, 0 removed, 0 "
            "changed, 0 commented, 0 moved\n");
}

TEST_F(Shelf, RRemovesADisk) {
  t.console.feed("ework<ret><ret>");
  remove_disks(t.ctx);
  EXPECT_EQ(
      diff_now(),
      "-- WORK         free 51200, total 365056, files 3, subdirectories 1, indexed  1/ 1/80, "
      "bootable N\n"
      "disks: 0 added, 1 removed, 0 renamed, 0 changed; files: 0 added, 0 removed, 0 "
      "changed, 0 commented, 0 moved\n");
}

}  // namespace
}  // namespace disklore::test
