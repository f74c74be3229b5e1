// The disk maintenance commands N, R and L, and A, I, L, N and R reached
// from the menu.

#include "shell/diskcmds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "shell/program.h"
#include "support/fake_drives.h"

namespace disklore::test {
namespace {

const std::string kRemoveAsk =
    "\nHit \x1b[1mSPACE\x1b[0m to read volume name from disk, \x1b[1mE\x1b[0m to enter by\n"
    "hand, or \x1b[1mENTER\x1b[0m to return to main menu: ";

// A database of the disks named, each with one root file, added through A.
void with_disks(DiskPlatform& t, std::vector<const char*> names) {
  t.make_tables();
  std::vector<FakeDisk> disks;
  std::string keys;
  for (const char* n : names) {
    FakeDisk d = FakeDisk::labelled(n);
    d.file(std::string("\\") + n + ".TXT");
    disks.push_back(d);
    keys += keys.empty() ? "<space>" : "<f12><space>";
  }
  t.drives.load('A', disks);
  t.console.feed(keys + "x");
  diskadd(t.ctx);
  ASSERT_EQ(t.ctx.db.nv, names.size());
  t.ctx.db.modified = false;
  t.console.clear_output();
}

std::vector<std::string> disk_names(const Database& db) {
  std::vector<std::string> out;
  for (uint16_t d = 0; d < db.nv; ++d) out.emplace_back(db.disk(d).name11());
  return out;
}

TEST(Rename, ChangesTheNameInTheDatabaseOnly) {
  DiskPlatform t;
  with_disks(t, {"WORK", "GAMES"});
  const size_t used = t.core.used();
  t.console.feed("work<ret>play<ret>");
  rename_disk(t.ctx);
  EXPECT_EQ(t.out(),
            "Enter old disk name: \x1b[KWORK\nEnter new disk name: \x1b[KPLAY\n"
            "Name changed to PLAY        in database.\n");
  EXPECT_EQ(disk_names(t.ctx.db), (std::vector<std::string>{"PLAY       ", "GAMES      "}));
  EXPECT_TRUE(t.ctx.db.modified);
  EXPECT_EQ(t.drives.disk('A')->label, "GAMES      ") << "no label is touched";
  EXPECT_EQ(t.core.used(), used) << "both typed names are released";
}

TEST(Rename, RefusalsChangeNothing) {
  struct Case {
    const char* keys;
    const char* out;
  };
  const Case cases[] = {
      {"GAMES<ret>WORK<ret>",
       "Enter old disk name: \x1b[KGAMES\nEnter new disk name: \x1b[KWORK\n"
       "\nThat name already exists in the database!\n"},
      {"WORK<ret>WORK<ret>",  // its own name
       "Enter old disk name: \x1b[KWORK\nEnter new disk name: \x1b[KWORK\n"
       "\nThat name already exists in the database!\n"},
      {"DISK9<ret>", "Enter old disk name: \x1b[KDISK9\n\nDISK9       not found in database!\a\n"},
      {"<ret>", "Enter old disk name: \n"},
      {"WORK<ret><ret>", "Enter old disk name: \x1b[KWORK\nEnter new disk name: \n"},
      // Eleven characters are taken as typed; a twelfth is refused.
      {"WORKWORKWORK<ret>",
       "Enter old disk name: \x1b[KWORKWORKWOR\a\n\nWORKWORKWOR not found in database!\a\n"},
  };
  for (const Case& c : cases) {
    DiskPlatform t;
    with_disks(t, {"WORK", "GAMES"});
    const size_t used = t.core.used();
    t.console.feed(c.keys);
    rename_disk(t.ctx);
    EXPECT_EQ(t.out(), c.out) << c.keys;
    EXPECT_EQ(disk_names(t.ctx.db), (std::vector<std::string>{"WORK       ", "GAMES      "}));
    EXPECT_FALSE(t.ctx.db.modified) << c.keys;
    EXPECT_EQ(t.core.used(), used) << c.keys;
  }
}

TEST(Remove, BySpaceAndByHandUntilEnter) {
  DiskPlatform t;
  with_disks(t, {"ONE", "TWO", "THREE"});
  // THREE is in the drive (the last one added): SPACE reads it.
  t.console.feed(" ethree<ret>eone<ret><ret>");
  remove_disks(t.ctx);
  EXPECT_EQ(t.out(), kRemoveAsk + " \nVolume THREE       deleted\n" + kRemoveAsk + "e\n" +
                         "Enter name of volume to remove: \x1b[KTHREE\n" +
                         "Volume THREE       not found in database\n" + kRemoveAsk + "e\n" +
                         "Enter name of volume to remove: \x1b[KONE\n" +
                         "Volume ONE         deleted\n" + kRemoveAsk + "\r\n");
  EXPECT_EQ(disk_names(t.ctx.db), (std::vector<std::string>{"TWO        "}));
  EXPECT_EQ(t.ctx.db.nf, 1);
  EXPECT_TRUE(t.ctx.db.modified);
  std::string why;
  EXPECT_TRUE(check_invariants(t.ctx.db, &why)) << why;
}

TEST(Remove, KeysThatRemoveNothing) {
  struct Case {
    const char* keys;
    std::string out;
    bool modified;
  };
  const Case cases[] = {
      {"<ret>", kRemoveAsk + "\r\n", false},
      // An unlabelled disk: asked again, modified all the same.
      {" <ret>", kRemoveAsk + " \nNo volume name found\n" + kRemoveAsk + "\r\n", true},
      {"E<ret><ret>", kRemoveAsk + "E\nEnter name of volume to remove: \n" + kRemoveAsk + "\r\n",
       true},
      // Any other key ends the command at once.
      {"q", kRemoveAsk + "q\n\n\aWhat?\n", true},
      {"<f1>", kRemoveAsk + "\n\n\aWhat?\n", true},
  };
  for (const Case& c : cases) {
    DiskPlatform t;
    with_disks(t, {"ONE"});
    t.drives.insert('A', FakeDisk::unlabelled());
    t.console.feed(c.keys);
    remove_disks(t.ctx);
    EXPECT_EQ(t.out(), c.out) << c.keys;
    EXPECT_EQ(t.ctx.db.nv, 1);
    EXPECT_EQ(t.ctx.db.modified, c.modified) << c.keys;
    EXPECT_EQ(t.console.keys_left(), 0u) << c.keys;
  }
}

TEST(Remove, LowerCaseLabelOnlyBySpace) {
  DiskPlatform t;
  t.make_tables();
  FakeDisk d;
  d.label = "work       ";
  t.drives.insert('A', d);
  t.console.feed("<space>x");
  diskadd(t.ctx);
  ASSERT_EQ(t.ctx.db.nv, 1);
  t.console.clear_output();
  t.console.feed("ework<ret> <ret>");
  remove_disks(t.ctx);
  EXPECT_EQ(t.out(), kRemoveAsk + "e\nEnter name of volume to remove: \x1b[KWORK\n" +
                         "Volume WORK        not found in database\n" + kRemoveAsk + " \n" +
                         "Volume work        deleted\n" + kRemoveAsk + "\r\n");
  EXPECT_EQ(t.ctx.db.nv, 0);
}

TEST(Label, ShowsAndChangesTheLabel) {
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', FakeDisk::labelled("WORK"));
  t.console.feed("play<ret>");
  label_disk(t.ctx);
  EXPECT_EQ(t.out(),
            "\nVolume name: WORK       \nEnter desired volume name: \x1b[KPLAY\n"
            "Volume label changed\n");
  EXPECT_EQ(t.drives.disk('A')->label, "PLAY       ");
  EXPECT_EQ(t.core.used(), [] {
    DiskPlatform e;
    e.make_tables();
    return e.core.used();
  }()) << "the labels read and written are released";
}

TEST(Label, Outcomes) {
  struct Case {
    std::optional<std::string> label;
    bool refuse;
    const char* keys;
    std::string out;
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {std::nullopt, false, "data<ret>",
       "\nDisk is not labeled\nEnter desired volume name: \x1b[KDATA\nNew volume label written\n",
       "DATA       "},
      {std::nullopt, true, "data<ret>",
       "\nDisk is not labeled\nEnter desired volume name: \x1b[KDATA\n"
       "Unable to write volume name\n",
       std::nullopt},
      {"WORK       ", true, "play<ret>",
       "\nVolume name: WORK       \nEnter desired volume name: \x1b[KPLAY\n"
       "\aUnable to change volume name\n",
       "WORK       "},
      {"WORK       ", false, "<ret>", "\nVolume name: WORK       \nEnter desired volume name: \n",
       "WORK       "},
  };
  for (const Case& c : cases) {
    DiskPlatform t;
    t.make_tables();
    FakeDisk d;
    d.label = c.label;
    d.refuse_label_writes = c.refuse;
    t.drives.insert('A', d);
    t.console.feed(c.keys);
    label_disk(t.ctx);
    EXPECT_EQ(t.out(), c.out);
    EXPECT_EQ(t.drives.disk('A')->label, c.after);
  }
}

TEST(Label, NeverGivesALabelledDiskASecondLabel) {
  // Core runs out while the old label is read: the disk is left alone.
  DiskPlatform t;
  t.make_tables();
  t.drives.insert('A', FakeDisk::labelled("WORK"));
  t.console.feed("play<ret>");
  // L's own read is released before the name is asked for; then the name,
  // and not the old label.
  t.core.set_budget(t.core.used() + 12 + 11);
  label_disk(t.ctx);
  EXPECT_EQ(t.out(),
            "\nVolume name: WORK       \nEnter desired volume name: \x1b[KPLAY\n"
            "\aOut of memory in FILEDIRX\n");
  EXPECT_EQ(t.drives.disk('A')->label, "WORK       ");
}

TEST(Menu, DiskCommandsAreReachable) {
  DiskPlatform t;
  t.make_tables();
  t.ctx.settings.expert = 1;
  FakeDisk one = FakeDisk::labelled("ONE");
  one.file("\\A.TXT");
  FakeDisk two = FakeDisk::labelled("TWO");
  two.file("\\B.TXT");
  t.drives.load('B', {one, two});
  // I to drive B, A adds ONE from it, N renames it,
  // L relabels, R removes, Q quits.
  t.console.feed(
      "Ib"
      "A<space>x"
      "None<ret>uno<ret>"
      "L<ret>"
      "R<ret>"
      "Qy");
  try {
    menu_loop(t.ctx);
  } catch (const ScriptEnded&) {
    FAIL() << t.out();
  }
  EXPECT_EQ(t.ctx.settings.idxdrive, "B:\\");
  EXPECT_EQ(disk_names(t.ctx.db), (std::vector<std::string>{"UNO        "}));
  const std::string& out = t.out();
  EXPECT_NE(out.find("Volume name: ONE        \n"), std::string::npos);
  EXPECT_NE(out.find("Name changed to UNO         in database.\n"), std::string::npos);
  EXPECT_NE(out.find("\nVolume name: ONE        \nEnter desired volume name: "), std::string::npos);
  EXPECT_NE(out.find(kRemoveAsk), std::string::npos);
  EXPECT_EQ(out.find("What?"), std::string::npos);
}

}  // namespace
}  // namespace disklore::test
