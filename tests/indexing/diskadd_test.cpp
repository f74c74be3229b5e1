// Adding disks with the A command over in-memory drives.

#include "indexing/diskadd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_drives.h"

namespace disklore::test {
namespace {

const std::string kHit = "\nHit SPACE bar to read next disk, any other key if done: ";
const std::string kNoLabel =
    "No volume name found, enter\n"
    "    \x1b[1mL\x1b[0m - to write a label on the disk\n"
    "    \x1b[1mE\x1b[0m - to enter a name to use without writing on disk\n"
    "    \x1b[1mENTER\x1b[0m - to skip\n"
    "Enter option L,E,ENTER: ";
const std::string kReplace = "This volume is already in the database, replace it (Y/N)? ";

void expect_consistent(const Database& db) {
  std::string why;
  EXPECT_TRUE(check_invariants(db, &why)) << why;
}

// A diskette as the typical use has it: files in the root and in a
// subdirectory.
FakeDisk work_disk() {
  FakeDisk d = FakeDisk::labelled("WORK");
  d.file("\\LETTER.TXT", 1200).file("\\README", 300).file("\\GAMES\\PAC.EXE", 40000);
  d.space = FreeSpace{2, 300, 512, 354};
  return d;
}

// Runs the A command until it returns.
void add(DiskPlatform& t, std::string_view keys) {
  t.console.feed(keys);
  diskadd(t.ctx);
}

const FileRec* find_file(const Database& db, std::string_view name, uint16_t disk) {
  for (uint16_t f = 0; f < db.nf; ++f)
    if (db.file(f).name_sv() == name && db.file(f).disk == disk) return &db.file(f);
  return nullptr;
}

TEST(Diskadd, AddsALabelledDisk) {
  DiskPlatform t;
  t.make_tables();
  t.ctx.today = Today{22, 12, 2026};
  t.drives.insert('A', work_disk());
  add(t, "<space>x");
  EXPECT_EQ(t.out(), kHit + "\nVolume name: WORK       \n" + kHit);
  const Database& db = t.ctx.db;
  ASSERT_EQ(db.nv, 1);
  const DiskRec& d = db.disk(0);
  EXPECT_EQ(d.name11(), "WORK       ");
  EXPECT_EQ(d.total, 354u * 2 * 512);
  EXPECT_EQ(d.free, 300u * 2 * 512);
  EXPECT_EQ(d.nfiles, 3);
  EXPECT_EQ(d.nsubdirs, 1);
  EXPECT_EQ(d.indexed, (2026 - 1980) * 512 + 12 * 32 + 22);
  EXPECT_EQ(d.bootable, 'N');
  EXPECT_TRUE(db.modified);
  EXPECT_EQ(*db.dirnames[1], "\\GAMES");
  expect_consistent(db);
}

TEST(Diskadd, OnlyTheSpaceBarReadsADisk) {
  for (const char* key : {"<ret>", "x", "<f1>", "<esc>"}) {
    DiskPlatform t;
    t.make_tables();
    t.drives.insert('A', work_disk());
    add(t, key);
    EXPECT_EQ(t.out(), kHit) << key;
    EXPECT_TRUE(t.drives.searches.empty()) << key;
    EXPECT_FALSE(t.ctx.db.modified);
    EXPECT_EQ(t.console.keys_left(), 0u) << key << ": an extended key is taken whole";
  }
}

TEST(Diskadd, ReaddingCarriesCommentsByNameExtensionAndPath) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk disk = work_disk();
  disk.file("\\OLD.DOC").file("\\MOVED.TXT");
  t.drives.insert('A', disk);
  add(t, "<space>x");
  Database& db = t.ctx.db;
  auto note = [&](std::string_view name, const char* comment, const char* category) {
    for (uint16_t f = 0; f < db.nf; ++f) {
      if (db.file(f).name_sv() != name) continue;
      if (comment) db.file(f).comment = make_text(t.core, comment);
      if (category) db.file(f).category = make_text(t.core, category);
    }
  };
  note("LETTER", "to the bank", "MAIL");
  note("README", nullptr, "DOCS");
  note("PAC", "arcade", nullptr);
  note("OLD", "gone soon", "X");
  note("MOVED", "was in the root", "Y");
  db.modified = false;

  // The diskette changes: OLD.DOC deleted, MOVED.TXT moved into \GAMES, a
  // new file and a README.TXT that differs from README by its extension.
  FakeDisk* d = t.drives.disk('A');
  ASSERT_TRUE(d->remove("\\OLD.DOC"));
  ASSERT_TRUE(d->remove("\\MOVED.TXT"));
  d->file("\\GAMES\\MOVED.TXT").file("\\NEW.TXT").file("\\README.TXT");
  t.console.clear_output();
  add(t, "<space>yx");
  EXPECT_EQ(t.out(), kHit + "\nVolume name: WORK       \n" + kReplace + "y\n" +
                         "Volume WORK        replaced\n" + kHit);
  ASSERT_EQ(db.nv, 1);
  EXPECT_EQ(db.disk(0).nfiles, 6);
  ASSERT_EQ(db.nf, 6);
  EXPECT_TRUE(db.modified);
  struct Want {
    const char* name;
    const char* ext;
    const char* comment;  // null: none
    const char* category;
  };
  const Want wants[] = {
      {"LETTER", "TXT", "to the bank", "MAIL"}, {"README", "", nullptr, "DOCS"},
      {"NEW", "TXT", nullptr, nullptr},         {"README", "TXT", nullptr, nullptr},
      {"PAC", "EXE", "arcade", nullptr},        {"MOVED", "TXT", nullptr, nullptr},
  };
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& r = db.file(f);
    SCOPED_TRACE(std::string(r.name_sv()) + "." + std::string(r.ext_sv()));
    EXPECT_EQ(r.name_sv(), wants[f].name);
    EXPECT_EQ(r.ext_sv(), wants[f].ext);
    EXPECT_EQ(static_cast<bool>(r.comment), wants[f].comment != nullptr);
    if (r.comment && wants[f].comment) {
      EXPECT_EQ(*r.comment, wants[f].comment);
    }
    EXPECT_EQ(static_cast<bool>(r.category), wants[f].category != nullptr);
    if (r.category && wants[f].category) {
      EXPECT_EQ(*r.category, wants[f].category);
    }
    EXPECT_EQ(db.fileorder[f], f);
  }
  expect_consistent(db);
}

// What the disk says of its files (a description, a long name) becomes
// their comments; read again, the comment a file had (the user's, or the
// disk's words of the last reading) is carried over on top.
TEST(Diskadd, TheDisksOwnWordsAreCommentsUnlessTheUserWroteOne) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk disk = work_disk();
  disk.file("\\GAME.ZIP").file("\\NOTE.TXT");
  auto describe = [](FakeDisk& d, std::string_view name, std::string text) {
    for (FakeEntry& e : d.root)
      if (e.name == name) e.comment = std::move(text);
  };
  describe(disk, "GAME.ZIP", "A fine game");
  describe(disk, "NOTE.TXT", "Notes");
  t.drives.insert('A', disk);
  add(t, "<space>x");
  Database& db = t.ctx.db;
  const FileRec* game = find_file(db, "GAME", 0);
  ASSERT_TRUE(game && game->comment);
  EXPECT_EQ(*game->comment, "A fine game");
  EXPECT_FALSE(find_file(db, "LETTER", 0)->comment) << "no words, no comment";
  for (uint16_t f = 0; f < db.nf; ++f)
    if (db.file(f).name_sv() == "GAME") db.file(f).comment = make_text(t.core, "mine");

  describe(*t.drives.disk('A'), "NOTE.TXT", "New notes");
  describe(*t.drives.disk('A'), "LETTER.TXT", "Mail");
  add(t, "<space>yx");
  ASSERT_EQ(db.nv, 1);
  EXPECT_EQ(*find_file(db, "GAME", 0)->comment, "mine");
  EXPECT_EQ(*find_file(db, "NOTE", 0)->comment, "Notes");
  EXPECT_EQ(*find_file(db, "LETTER", 0)->comment, "Mail") << "a file newly described";
  expect_consistent(db);
}

TEST(Diskadd, DecliningTheReplacementEndsTheCommand) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', work_disk());
  add(t, "<space>x");
  t.ctx.db.modified = false;
  t.console.clear_output();
  const size_t used = t.core.used();
  add(t, "<space>n");
  EXPECT_EQ(t.out(), kHit + "\nVolume name: WORK       \n" + kReplace + "n\n");
  EXPECT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.nf, 3);
  EXPECT_FALSE(t.ctx.db.modified);
  EXPECT_EQ(t.core.used(), used) << "the name read is released";
}

TEST(Diskadd, UnlabelledDiskWithE) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk d = FakeDisk::unlabelled();
  d.file("\\A.TXT");
  t.drives.insert('A', d);
  add(t, "<space>ework<ret>x");
  EXPECT_EQ(t.out(), kHit + "\n" + kNoLabel + "e\n" + "Enter name for this disk: \x1b[KWORK\n" +
                         "Volume name: WORK       \n" + "No subdirectories in A:\\*.*\n" +
                         "Name used but not written to disk\n" + kHit);
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.disk(0).name11(), "WORK       ");
  EXPECT_FALSE(t.drives.disk('A')->label) << "nothing is written on the disk";
}

TEST(Diskadd, UnlabelledDiskWithEAndAnEmptyNameAsksForTheNextDisk) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', FakeDisk::unlabelled());
  add(t, "<space>E<ret>x");
  EXPECT_EQ(t.out(), kHit + "\n" + kNoLabel + "E\n" + "Enter name for this disk: \n" + kHit);
  EXPECT_EQ(t.ctx.db.nv, 0);
  EXPECT_FALSE(t.ctx.db.modified);
}

TEST(Diskadd, UnlabelledDiskWithLWritesTheLabel) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk d = FakeDisk::unlabelled();
  d.file("\\A.TXT");
  t.drives.insert('A', d);
  add(t, "<space>ldata<ret>x");
  EXPECT_EQ(t.out(), kHit + "\n" + kNoLabel + "l\n" + "Enter desired volume name: \x1b[KDATA\n" +
                         "New volume label written\n" + "Volume name: DATA       \n" +
                         "No subdirectories in A:\\*.*\n" + kHit);
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.disk(0).name11(), "DATA       ");
  EXPECT_EQ(t.drives.disk('A')->label, "DATA       ");
}

TEST(Diskadd, UnlabelledDiskEndsTheCommand) {
  struct Case {
    const char* keys;
    const char* after_option;
  };
  const Case cases[] = {
      {"<space><ret>", "\r\n"},                               // ENTER skips
      {"<space>q", "q\n"},                                    // as does any other key
      {"<space>L<ret>", "L\nEnter desired volume name: \n"},  // no name typed
  };
  for (const Case& c : cases) {
    DiskPlatform t;
    t.make_tables();
    t.drives.insert('A', FakeDisk::unlabelled());
    add(t, c.keys);
    EXPECT_EQ(t.out(), kHit + "\n" + kNoLabel + c.after_option) << c.keys;
    EXPECT_EQ(t.ctx.db.nv, 0);
  }
  // The label write refused.
  DiskPlatform t;
  t.make_tables();
  FakeDisk d = FakeDisk::unlabelled();
  d.refuse_label_writes = true;
  t.drives.insert('A', d);
  add(t, "<space>Lx<ret>");
  EXPECT_EQ(t.out(), kHit + "\n" + kNoLabel +
                         "L\nEnter desired volume name: \x1b[KX\nUnable to write volume name\n");
  EXPECT_EQ(t.ctx.db.nv, 0);
}

TEST(Diskadd, BootableMark) {
  struct Case {
    const char* path;
    uint8_t attribute;
    char bootable;
  };
  const Case cases[] = {
      {"\\COMMAND.COM", attr::kArchive, 'Y'},
      {"\\DOS\\BIN\\COMMAND.COM", attr::kArchive | attr::kReadOnly, 'Y'},
      {"\\COMMAND.CO", attr::kArchive, 'N'},
      {"\\COMMANDS.COM", attr::kArchive, 'N'},
      {"\\COMMAND.COM", attr::kHidden, 'N'},  // never recorded
  };
  for (const Case& c : cases) {
    DiskPlatform t;
    t.make_tables();
    FakeDisk d = FakeDisk::labelled("BOOT");
    d.file("\\IO.SYS", 10, attr::kSystem | attr::kHidden).file(c.path, 25000, c.attribute);
    t.drives.insert('A', d);
    add(t, "<space>x");
    ASSERT_EQ(t.ctx.db.nv, 1);
    EXPECT_EQ(t.ctx.db.disk(0).bootable, c.bootable) << c.path;
  }
}

TEST(Diskadd, SpaceFigures) {
  struct Case {
    std::optional<FreeSpace> space;
    uint32_t total, free;
  };
  const Case cases[] = {
      {FreeSpace{1, 713, 512, 713}, 713u * 512, 713u * 512},
      {std::nullopt, 0, 0},  // an invalid drive
      // Beyond 4 GB (a large folder) the figures are held at the largest.
      {FreeSpace{64, 1000000, 512, 2000000}, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {FreeSpace{8, 100, 512, 1048576}, 0xFFFFFFFFu, 100u * 8 * 512},
  };
  for (const Case& c : cases) {
    DiskPlatform t;
    t.make_tables();
    FakeDisk d = FakeDisk::labelled("SPACE");
    d.space = c.space;
    t.drives.insert('A', d);
    add(t, "<space>x");
    ASSERT_EQ(t.ctx.db.nv, 1);
    EXPECT_EQ(t.ctx.db.disk(0).total, c.total);
    EXPECT_EQ(t.ctx.db.disk(0).free, c.free);
  }
}

TEST(Diskadd, DiskLimit) {
  DiskPlatform t;
  t.make_tables(3000, 2, 600);
  t.drives.load(
      'A', {FakeDisk::labelled("ONE"), FakeDisk::labelled("TWO"), FakeDisk::labelled("THREE")});
  const std::string walk = "No files found in A:\\*.*\nNo subdirectories in A:\\*.*\n";
  add(t, "<space><f12><space>");
  EXPECT_EQ(t.out(), kHit + "\nVolume name: ONE        \n" + walk + kHit +
                         "\nVolume name: TWO        \n" + walk + "Reached limit of 2 disks\n");
  EXPECT_EQ(t.ctx.db.nv, 2);
  // Full on entry: at once, even for a disk that would only replace one.
  t.console.clear_output();
  add(t, "");
  EXPECT_EQ(t.out(), "Reached limit of 2 disks\n");
}

TEST(Diskadd, ReplacingLeavesTheDiskCountAsItWas) {
  // With room for one more disk, re-reading the one present keeps asking:
  // the limit test runs after the old entry is gone.
  DiskPlatform t;
  t.make_tables(3000, 2, 600);
  t.drives.insert('A', FakeDisk::labelled("ONE"));
  add(t, "<space><space>y<space>yx");
  EXPECT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.out().find("Reached limit"), std::string::npos);
  EXPECT_EQ(t.console.keys_left(), 0u);
  expect_consistent(t.ctx.db);
}

TEST(Diskadd, AReplacementReadOnlyInPartKeepsTheOldDisk) {
  // A limit of eight files keeps seven: the re-read of a four-file disk,
  // added while the old copy still holds its four, stops at the limit.
  DiskPlatform t;
  t.make_tables(8, 300, 600);
  FakeDisk d = FakeDisk::labelled("WORK");
  d.file("\\A.TXT").file("\\B.TXT").file("\\C.TXT").file("\\SUB\\D.TXT");
  t.drives.insert('A', d);
  add(t, "<space>x");
  ASSERT_EQ(t.ctx.db.nf, 4);
  t.ctx.db.file(3).comment = make_text(t.core, "kept");
  t.ctx.db.modified = false;
  const size_t used = t.core.used();
  t.console.clear_output();
  add(t, "<space>y");
  EXPECT_NE(t.out().find("\aReached limit of 8 files\n"), std::string::npos) << t.out();
  EXPECT_TRUE(t.out().ends_with("\n\aVolume WORK        not read in full, the old entry is kept\n"))
      << t.out();
  EXPECT_EQ(t.out().find("replaced"), std::string::npos);
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.nf, 4);
  EXPECT_EQ(t.ctx.db.ns, 2);
  ASSERT_TRUE(t.ctx.db.file(3).comment);
  EXPECT_EQ(*t.ctx.db.file(3).comment, "kept");
  EXPECT_FALSE(t.ctx.db.modified) << "the database is as it was";
  EXPECT_EQ(t.core.used(), used);
  expect_consistent(t.ctx.db);
}

// A re-read that met a damaged directory, of each kind, keeps the old
// entry as the limits do: the part read goes again.
TEST(Diskadd, AReplacementThatMetDamageKeepsTheOldDisk) {
  for (Reach why : {Reach::kCut, Reach::kTooDeep, Reach::kLoop, Reach::kNoDirectory}) {
    DiskPlatform t;
    t.make_tables();
    FakeDisk damaged = work_disk();
    damaged.damaged("\\GAMES", why);
    t.drives.load('A', {work_disk(), damaged});
    add(t, "<space>x");
    ASSERT_EQ(t.ctx.db.nf, 3);
    t.ctx.db.file(2).comment = make_text(t.core, "kept");
    t.ctx.db.modified = false;
    t.console.clear_output();
    add(t, "<f12><space>y");
    const std::string tail = "\n\aVolume WORK        not read in full, the old entry is kept\n";
    EXPECT_TRUE(t.out().ends_with(tail)) << t.out();
    EXPECT_EQ(t.out().find("replaced"), std::string::npos);
    ASSERT_EQ(t.ctx.db.nv, 1);
    EXPECT_EQ(t.ctx.db.nf, 3);
    ASSERT_TRUE(t.ctx.db.file(2).comment);
    EXPECT_FALSE(t.ctx.db.modified);
    expect_consistent(t.ctx.db);
  }
}

TEST(Diskadd, OutOfCoreForTheDiskRecordLeavesNothing) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', work_disk());
  const size_t before = t.core.used();
  t.core.set_budget(before + 12 + sizeof(DiskRec) - 1);  // the label, not the record
  add(t, "<space>");
  EXPECT_EQ(t.out(), kHit + "\nVolume name: WORK       \n" +
                         "\n\aOut of core in routine diskadd, in core data for this disk "
                         "garbaged\n");
  EXPECT_EQ(t.ctx.db.nv, 0);
  EXPECT_EQ(t.ctx.db.nf, 0);
  EXPECT_EQ(t.ctx.db.ns, 1);
  EXPECT_FALSE(t.ctx.db.disktab[0]);
  EXPECT_FALSE(t.ctx.db.modified);
  EXPECT_EQ(t.core.used(), before);
  expect_consistent(t.ctx.db);
}

TEST(Diskadd, OutOfCoreCopyingCommentsKeepsBothDisks) {
  // What a fresh add of the disk keeps taken, measured on a twin.
  DiskPlatform twin;
  twin.make_tables();
  twin.drives.insert('A', work_disk());
  const size_t twin_before = twin.core.used();
  add(twin, "<space>x");
  const size_t disk_cost = twin.core.used() - twin_before;

  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', work_disk());
  add(t, "<space>x");
  Database& db = t.ctx.db;
  const std::string big(3000, 'c'), bigger(7000, 'C');
  db.file(0).comment = make_text(t.core, big);     // LETTER.TXT
  db.file(2).comment = make_text(t.core, bigger);  // \GAMES\PAC.EXE
  db.modified = false;
  t.console.clear_output();
  // The walk and the first copy fit with room to spare; the second does not.
  t.core.set_budget(t.core.used() + disk_cost + big.size() + 1 + 3000);
  add(t, "<space>y");
  EXPECT_EQ(t.out(), kHit + "\nVolume name: WORK       \n" + kReplace + "y\n" +
                         "\n\aOut of core in routine diskadd, in core data for this disk "
                         "garbaged\n");
  ASSERT_EQ(db.nv, 2) << "the new disk stays and the old one is not removed";
  EXPECT_EQ(db.disk(0).name11(), db.disk(1).name11());
  EXPECT_EQ(db.nf, 6);
  EXPECT_FALSE(db.modified);
  const FileRec* letter = find_file(db, "LETTER", 1);
  ASSERT_TRUE(letter);
  ASSERT_TRUE(letter->comment) << "the copy made before the failure stays";
  EXPECT_EQ(*letter->comment, big);
  EXPECT_FALSE(find_file(db, "PAC", 1)->comment);
  EXPECT_EQ(*db.file(2).comment, bigger) << "the old disk keeps its own";
  expect_consistent(db);
}

TEST(Diskadd, LowCoreWarningAfterADisk) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', work_disk());
  t.core.set_budget(t.core.used() + 4000);
  add(t, "<space>x");
  ASSERT_EQ(t.ctx.db.nv, 1);
  const std::string warning =
      "\x1b[1mWarning, only " + std::to_string(t.core.core_left()) + " bytes of core left\x1b[0m\n";
  EXPECT_EQ(t.out(), kHit + "\nVolume name: WORK       \n" + warning + kHit);
}

}  // namespace
}  // namespace disklore::test
