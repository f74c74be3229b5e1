// The directory scan over in-memory drives: what FILEDIRX accepts and
// records, the order katifl numbers files and subdirectories in, its
// messages, the limits and the out-of-memory paths.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/filedirx.h"
#include "indexing/katifl.h"
#include "support/fake_drives.h"

namespace disklore::test {
namespace {

// "NAME.EXT@subdir" for each file in file-number order.
std::vector<std::string> files_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    std::string s(r.name_sv());
    if (!r.ext_sv().empty()) s += "." + std::string(r.ext_sv());
    out.push_back(s + "@" + std::to_string(r.subdir));
  }
  return out;
}

std::vector<std::string> dirs_of(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t k = 0; k < db.ns; ++k) out.push_back(db.dirnames[k]->str());
  return out;
}

void expect_consistent(const Database& db) {
  std::string why;
  EXPECT_TRUE(check_invariants(db, &why)) << why;
}

constexpr size_t kWork = 2 * 255;  // the two work strings of one level

// What a name list of these names costs: each name and its NUL, and the
// closing NUL.
size_t list_bytes(std::initializer_list<std::string_view> names) {
  size_t n = 1;
  for (std::string_view s : names) n += s.size() + 1;
  return n;
}

// The record of the disk about to be walked, made before the core is
// measured, as diskadd makes it before the walk.
void begin_disk(DiskPlatform& t) {
  Database& db = t.ctx.db;
  db.disktab[db.nv] = make_owned<DiskRec>(t.core);
  db.disk(db.nv).set_name(pad_name("D" + std::to_string(db.nv)));
}

// Walks the disk in A: as disk number nv, then counts it.
void walk(DiskPlatform& t) {
  if (!t.ctx.db.disktab[t.ctx.db.nv]) begin_disk(t);
  t.scan.cursubdir = 0;
  katifl(t.scan, "A:\\");
  ++t.ctx.db.nv;
}

TEST(Filedirx, AttributeTestTakesReadOnlyAndArchiveOnly) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk disk = FakeDisk::labelled("WORK");
  disk.file("\\PLAIN.TXT", 10, 0)
      .file("\\ARCH.TXT", 11, attr::kArchive)
      .file("\\RO.TXT", 12, attr::kReadOnly | attr::kArchive)
      .file("\\HIDDEN.SYS", 13, attr::kHidden)
      .file("\\SYSTEM.SYS", 14, attr::kSystem | attr::kReadOnly)
      .dir("\\DIR")
      .dir("\\HIDDIR", attr::kDirectory | attr::kHidden)
      .dir("\\RODIR", attr::kDirectory | attr::kReadOnly);
  t.drives.insert('A', disk);

  auto files = FILEDIRX(t.scan, "A:\\*.*", Wanted::kFiles);
  ASSERT_TRUE(files);
  std::vector<std::string> names;
  files->for_each([&](std::string_view n) { names.emplace_back(n); });
  EXPECT_EQ(names, (std::vector<std::string>{"PLAIN.TXT", "ARCH.TXT", "RO.TXT"}));
  EXPECT_EQ(files_of(t.ctx.db),
            (std::vector<std::string>{"PLAIN.TXT@0", "ARCH.TXT@0", "RO.TXT@0"}));

  auto dirs = FILEDIRX(t.scan, "A:\\*.*", Wanted::kSubdirs);
  ASSERT_TRUE(dirs);
  names.clear();
  dirs->for_each([&](std::string_view n) { names.emplace_back(n); });
  EXPECT_EQ(names, (std::vector<std::string>{"DIR", "RODIR"}));
  EXPECT_EQ(t.ctx.db.nf, 3) << "subdirectories are never recorded as files";
  EXPECT_EQ(t.out(), "");
}

TEST(Filedirx, RecordFields) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk disk = FakeDisk::labelled("WORK");
  disk.file("\\README", 1234, attr::kArchive, 0x5A35, 0x7BCE)
      .file("\\A.B", 7)
      .file("\\X.TAR.GZ", 1)
      .file("\\LONGNAME9.TX", 2)
      .file("\\.PROFILE", 3)
      .file("\\TRAIL.", 4);
  t.drives.insert('A', disk);
  t.ctx.db.nv = 0;
  t.scan.cursubdir = 0;
  ASSERT_TRUE(FILEDIRX(t.scan, "A:\\*.*", Wanted::kFiles));
  const Database& db = t.ctx.db;
  ASSERT_EQ(db.nf, 6);
  EXPECT_EQ(db.file(0).name_sv(), "README");
  EXPECT_EQ(db.file(0).ext_sv(), "");
  EXPECT_EQ(db.file(0).size, 1234);
  EXPECT_EQ(db.file(0).date, 0x5A35);
  EXPECT_EQ(db.file(0).time, 0x7BCE);
  EXPECT_FALSE(db.file(0).comment);
  EXPECT_FALSE(db.file(0).category);
  EXPECT_EQ(db.file(1).name_sv(), "A");
  EXPECT_EQ(db.file(1).ext_sv(), "B");
  // Split at the first dot.
  EXPECT_EQ(db.file(2).name_sv(), "X");
  EXPECT_EQ(db.file(2).ext_sv(), "TAR");
  // Names and extensions held at 8 and 3 characters; a name may be empty.
  EXPECT_EQ(db.file(3).name_sv(), "LONGNAME");
  EXPECT_EQ(db.file(3).ext_sv(), "TX");
  EXPECT_EQ(db.file(4).name_sv(), "");
  EXPECT_EQ(db.file(4).ext_sv(), "PRO");
  EXPECT_EQ(db.file(5).name_sv(), "TRAIL");
  EXPECT_EQ(db.file(5).ext_sv(), "");
  for (uint16_t f = 0; f < 6; ++f) EXPECT_EQ(db.fileorder[f], f);
}

TEST(Filedirx, LabelMode) {
  DiskPlatform t;
  t.drives.insert('A', FakeDisk::labelled("WORK"));
  Line label = FILEDIRX_label(t.ctx, "A:\\*.*");
  ASSERT_TRUE(label);
  EXPECT_EQ(*label, "WORK       ");
  // The drive number is the low five bits: "a" is drive A too.
  Line again = FILEDIRX_label(t.ctx, "a");
  ASSERT_TRUE(again);
  EXPECT_NE(label.get(), again.get()) << "a fresh string each time";
  EXPECT_FALSE(FILEDIRX_label(t.ctx, "B:\\*.*")) << "an empty drive";
  t.drives.insert('A', FakeDisk::unlabelled());
  EXPECT_FALSE(FILEDIRX_label(t.ctx, "A:\\*.*"));
  EXPECT_EQ(t.out(), "") << "no label, no message";
}

TEST(Filedirx, LabelOutOfMemory) {
  DiskPlatform t;
  t.drives.insert('A', FakeDisk::labelled("WORK"));
  t.core.set_budget(t.core.used() + 11);
  EXPECT_FALSE(FILEDIRX_label(t.ctx, "A:\\*.*"));
  EXPECT_EQ(t.out(), "\aOut of memory in FILEDIRX\n");
}

// A tree that shows the numbering orders: a directory's files before its
// subdirectories, subtrees depth first.
FakeDisk sample_tree() {
  FakeDisk d = FakeDisk::labelled("TREE");
  d.file("\\ROOT1.TXT")
      .dir("\\GAMES")
      .file("\\GAMES\\PAC.EXE")
      .dir("\\GAMES\\OLD")
      .file("\\GAMES\\OLD\\PONG.EXE")
      .dir("\\GAMES\\NEW")
      .file("\\GAMES\\NEW\\DOOM.EXE")
      .file("\\GAMES\\CHESS.EXE")
      .dir("\\EMPTY")
      .file("\\ROOT2.TXT");
  return d;
}

TEST(Katifl, NumbersDepthFirstFilesBeforeSubdirectories) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', sample_tree());
  walk(t);
  const Database& db = t.ctx.db;
  EXPECT_EQ(files_of(db), (std::vector<std::string>{"ROOT1.TXT@0", "ROOT2.TXT@0", "PAC.EXE@1",
                                                    "CHESS.EXE@1", "PONG.EXE@2", "DOOM.EXE@3"}));
  EXPECT_EQ(dirs_of(db), (std::vector<std::string>{"Root", "\\GAMES", "\\GAMES\\OLD",
                                                   "\\GAMES\\NEW", "\\EMPTY"}));
  for (uint16_t k = 1; k < db.ns; ++k) EXPECT_EQ(db.dirdisk[k], 0);
  EXPECT_EQ(t.scan.cursubdir, 4) << "the last subdirectory entered";
  // A subdirectory always holds "." and "..", so only the root can lack
  // subdirectories.
  EXPECT_EQ(t.out(), "No files found in A:\\EMPTY\\*.*\n");
  // Each directory is read once, by a search for subdirectories, which lets
  // through every plain file too.
  EXPECT_EQ(t.drives.searches,
            (std::vector<std::string>{"A:\\*.*", "A:\\GAMES\\*.*", "A:\\GAMES\\OLD\\*.*",
                                      "A:\\GAMES\\NEW\\*.*", "A:\\EMPTY\\*.*"}));
}

TEST(Katifl, SecondDiskGetsItsOwnRunAndNumber) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', sample_tree());
  walk(t);
  FakeDisk other = FakeDisk::labelled("OTHER");
  other.dir("\\GAMES").file("\\GAMES\\X.COM");
  t.drives.insert('A', other);
  walk(t);
  const Database& db = t.ctx.db;
  ASSERT_EQ(db.ns, 6);
  EXPECT_EQ(*db.dirnames[5], "\\GAMES") << "two disks' \\GAMES are two entries";
  EXPECT_EQ(db.dirdisk[5], 1);
  EXPECT_EQ(db.file(6).disk, 1);
  EXPECT_EQ(db.file(6).subdir, 5);
}

TEST(Katifl, DiskWithoutSubdirectoriesOrFiles) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', FakeDisk::labelled("BLANK"));
  walk(t);
  EXPECT_EQ(t.out(), "No files found in A:\\*.*\nNo subdirectories in A:\\*.*\n");
  EXPECT_EQ(t.ctx.db.nf, 0);
  EXPECT_EQ(t.ctx.db.ns, 1);
}

TEST(Katifl, FileLimitLeavesOneBelowAndRepeatsPerDirectoryWithFiles) {
  DiskPlatform t;
  t.make_tables(100, 10, 20);
  FakeDisk d = FakeDisk::labelled("MANY");
  for (int i = 0; i < 60; ++i) d.file("\\R" + std::to_string(i));
  for (int i = 0; i < 50; ++i) d.file("\\D1\\F" + std::to_string(i));
  for (int i = 0; i < 35; ++i) d.file("\\D2\\F" + std::to_string(i));
  d.dir("\\D3");
  for (int i = 0; i < 5; ++i) d.file("\\D4\\F" + std::to_string(i));
  t.drives.insert('A', d);
  walk(t);
  const Database& db = t.ctx.db;
  EXPECT_EQ(db.nf, 99);
  EXPECT_EQ(db.file(98).name_sv(), "F38");
  EXPECT_EQ(db.file(98).subdir, 1);
  EXPECT_FALSE(db.filetab[99]) << "the file over the limit is released";
  EXPECT_EQ(db.ns, 5) << "subdirectories are still walked and entered";
  const std::string limit = "\aReached limit of 100 files\n";
  EXPECT_EQ(t.out(), limit + limit + "No files found in A:\\D3\\*.*\n" + limit);
  expect_consistent(db);
}

TEST(Katifl, SubdirectoryLimit) {
  DiskPlatform t;
  t.make_tables(100, 10, 4);
  FakeDisk d = FakeDisk::labelled("DEEP");
  d.file("\\A\\A1\\IN1.TXT").file("\\A\\A2\\IN2.TXT").file("\\A\\AFILE.TXT").file("\\B\\IN3.TXT");
  d.dir("\\C");
  t.drives.insert('A', d);
  walk(t);
  const Database& db = t.ctx.db;
  EXPECT_EQ(dirs_of(db), (std::vector<std::string>{"Root", "\\A", "\\A\\A1"}));
  EXPECT_FALSE(db.dirnames[3]) << "the dropped subdirectory's path is released";
  EXPECT_EQ(files_of(db), (std::vector<std::string>{"AFILE.TXT@1", "IN1.TXT@2"}));
  // \A\A2 is met at the limit inside \A; the root repeats it on \B and
  // leaves \C unvisited.
  EXPECT_EQ(t.out(),
            "No files found in A:\\*.*\n"
            "Reached limit of 4 subdirectories\n"
            "Reached limit of 4 subdirectories\n");
  expect_consistent(db);
}

// Entries of a damaged disk that lead to no directory of their own: each
// is recorded as no subdirectory, each kind is told once with the first
// entry met, and the disk counts as not read in full.
TEST(Katifl, EntriesThatLeadNowhereAreNoSubdirectories) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk d = FakeDisk::labelled("HURT");
  d.file("\\ROOT.TXT")
      .file("\\A\\F1.TXT")
      .damaged("\\A\\RING", Reach::kLoop)
      .damaged("\\A\\DEEP", Reach::kTooDeep)
      .damaged("\\A\\ZERO", Reach::kNoDirectory)
      .damaged("\\A\\UP", Reach::kLoop)
      .damaged("\\A\\ONE", Reach::kNoDirectory)
      .file("\\B\\F2.TXT");
  t.drives.insert('A', d);
  t.scan.cut = false;
  walk(t);
  const Database& db = t.ctx.db;
  EXPECT_EQ(dirs_of(db), (std::vector<std::string>{"Root", "\\A", "\\B"}));
  EXPECT_EQ(files_of(db), (std::vector<std::string>{"ROOT.TXT@0", "F1.TXT@1", "F2.TXT@2"}));
  EXPECT_FALSE(db.dirnames[3]) << "the path of an entry not recorded is released";
  EXPECT_EQ(t.out(),
            "Subdirectory A:\\A\\RING leads back into its own path, not read\n"
            "Subdirectory A:\\A\\DEEP nested too deep, not read\n"
            "Subdirectory A:\\A\\ZERO leads to no directory, not read\n");
  EXPECT_TRUE(t.scan.cut);
  EXPECT_EQ(t.scan.cursubdir, 2) << "the last subdirectory entered";
  expect_consistent(db);
}

TEST(Katifl, ADirectoryReadInPartKeepsWhatWasRead) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk d = FakeDisk::labelled("LONG");
  d.file("\\BIG\\X1.TXT")
      .file("\\BIG\\X2.TXT")
      .damaged("\\BIG", Reach::kCut)
      .file("\\BIG\\IN\\Y.TXT")
      .damaged("\\BIG2", Reach::kCut);
  t.drives.insert('A', d);
  t.scan.cut = false;
  walk(t);
  EXPECT_EQ(dirs_of(t.ctx.db), (std::vector<std::string>{"Root", "\\BIG", "\\BIG\\IN", "\\BIG2"}));
  EXPECT_EQ(files_of(t.ctx.db), (std::vector<std::string>{"X1.TXT@1", "X2.TXT@1", "Y.TXT@2"}));
  EXPECT_EQ(t.out(),
            "No files found in A:\\*.*\n"
            "Directory A:\\BIG not read in full\n"
            "No files found in A:\\BIG2\\*.*\n");
  EXPECT_TRUE(t.scan.cut);
}

TEST(Katifl, AWholeDiskIsReadInFull) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', sample_tree());
  t.scan.cut = false;
  walk(t);
  EXPECT_FALSE(t.scan.cut);
}

// Core figures below are measured, not assumed: the budget is set to what
// the walk takes up to the point under test.
TEST(Katifl, OutOfMemoryForTheWorkStrings) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', sample_tree());
  begin_disk(t);
  size_t before = t.core.used();
  t.core.set_budget(before + 300);  // one work string, not two
  walk(t);
  EXPECT_EQ(t.out(), "\aOut of memory in routine katifl\n");
  EXPECT_EQ(t.ctx.db.nf, 0);
  EXPECT_EQ(t.core.used(), before) << "the work string obtained is released";
}

TEST(Katifl, OutOfMemoryInFiledirxKeepsFilesRecordedAndGoesOn) {
  // Room for the root's level and its two files, and for \GAMES's level
  // and the name PAC.EXE, but not for its record: \GAMES fails in the
  // middle and its sibling \EMPTY is walked all the same.
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', sample_tree());
  begin_disk(t);
  const size_t before = t.core.used();
  const size_t root_level = kWork + 2 * sizeof(FileRec) + list_bytes({"GAMES", "EMPTY"});
  const size_t games_path = sizeof("\\GAMES");
  t.core.set_budget(before + root_level + games_path + kWork + list_bytes({"PAC.EXE"}) +
                    sizeof(FileRec) - 1);
  walk(t);
  EXPECT_EQ(files_of(t.ctx.db), (std::vector<std::string>{"ROOT1.TXT@0", "ROOT2.TXT@0"}));
  EXPECT_EQ(t.out(),
            "\aOut of memory in FILEDIRX\n"
            "\aOut of memory in routine katifl\n"
            "No files found in A:\\EMPTY\\*.*\n");
  EXPECT_EQ(dirs_of(t.ctx.db), (std::vector<std::string>{"Root", "\\GAMES", "\\EMPTY"}));
  EXPECT_EQ(t.core.used() - before, 2 * sizeof(FileRec) + 2 * games_path)
      << "only the records and paths stay taken";
  expect_consistent(t.ctx.db);
}

TEST(Katifl, OutOfMemoryForASubdirectoryEndsItsParentsWalkOnly) {
  // No files anywhere, so that the reserve never speaks: the root holds \A
  // and \B, and \A holds \A\A1 and \A\A2. Core runs out inside \A, at
  // three points; \A's walk ends there and the root goes on with \B.
  FakeDisk d = FakeDisk::labelled("SUBS");
  d.dir("\\A\\A1").dir("\\A\\A2").dir("\\B");
  const size_t root_level = kWork + list_bytes({"A", "B"});
  const size_t at_a = root_level + sizeof("\\A") + kWork;
  const std::string none = "No files found in ";
  const std::string katifl = "\aOut of memory in routine katifl\n";
  const std::string filedirx = "\aOut of memory in FILEDIRX\n";
  struct Case {
    const char* name;
    size_t budget;  // above what the disk record leaves
    std::string out;
    std::vector<std::string> dirs;
  };
  const Case cases[] = {
      {"the path of \\A\\A1",
       at_a + list_bytes({".", "..", "A1", "A2"}) + sizeof("\\A\\A1") - 1,
       none + "A:\\*.*\n" + none + "A:\\A\\*.*\n" + katifl + none + "A:\\B\\*.*\n",
       {"Root", "\\A", "\\B"}},
      {"the list of \\A's subdirectories",
       at_a + list_bytes({".", "..", "A1", "A2"}) - 1,
       none + "A:\\*.*\n" + none + "A:\\A\\*.*\n" + filedirx + katifl + none + "A:\\B\\*.*\n",
       {"Root", "\\A", "\\B"}},
      // \B's work strings do not fit either, for want of the same byte.
      {"the list of \\A's files",
       at_a,
       none + "A:\\*.*\n" + filedirx + katifl + katifl,
       {"Root", "\\A", "\\B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskPlatform t;
    t.make_tables();
    t.drives.insert('A', d);
    begin_disk(t);
    const size_t before = t.core.used();
    t.core.set_budget(before + c.budget);
    walk(t);
    EXPECT_EQ(t.out(), c.out);
    EXPECT_EQ(dirs_of(t.ctx.db), c.dirs);
    EXPECT_EQ(t.core.used() - before, sizeof("\\A") + sizeof("\\B"))
        << "only the paths entered stay taken";
    expect_consistent(t.ctx.db);
  }
}

TEST(Katifl, ReserveStopsADirectoryAndLaterOnesRecordOneFileEach) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk d = FakeDisk::labelled("LOW");
  for (int i = 0; i < 10; ++i) d.file("\\S1\\G" + std::to_string(i));
  for (int i = 0; i < 10; ++i) d.file("\\S2\\H" + std::to_string(i));
  t.drives.insert('A', d);
  begin_disk(t);
  const size_t before = t.core.used();
  // \S1 is entered with the root's work strings, its subdirectory list and
  // the path taken; three of its files then bring the core left below 512.
  const size_t at_s1 = kWork + list_bytes({"S1", "S2"}) + sizeof("\\S1") + kWork + 1;
  const size_t per_file = sizeof("G0") + sizeof(FileRec);
  t.core.set_budget(before + at_s1 + 512 + 3 * per_file - 1);
  walk(t);
  const std::string almost = "\aAlmost out of memory, directory partially processed\n";
  // \S1 gives back its work strings when it is done, so \S2 can start and
  // records one file before the reserve stops it again.
  EXPECT_EQ(t.out(), "No files found in A:\\*.*\n" + almost + almost);
  EXPECT_EQ(files_of(t.ctx.db), (std::vector<std::string>{"G0@1", "G1@1", "G2@1", "H0@2"}));
  expect_consistent(t.ctx.db);
}

}  // namespace
}  // namespace disklore::test
