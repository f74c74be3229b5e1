// Outside text in the shell's messages: the indexing drive of a crafted
// configuration in the menu, the drive map's notices at start-up, and the
// label of a crafted disk in L and R, shown as characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "shell/diskcmds.h"
#include "shell/program.h"
#include "support/fake_drives.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/screen_glyphs.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// DISKLORE.CNF as the defaults but for the indexing drive, ESC "c".
const char kCraftedConfigHex[] = R"(
  4B 41 54 43 4F 4E 46 49 47 0A  B8 0B 2C 01 58 02  00 00 50 00 42 00  59 59 4E 4E
  1B 63 0A                         # ESC "c" LF
  41 3A 5C 2A 2E 2A 0A  00 00
)";

TEST(ShownNames, TheMenuNamesACraftedIndexingDriveAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    MemoryFiles files;
    files.put("DISKLORE.CNF", unhex(kCraftedConfigHex));
    TestPlatform t("nnn", nullptr, &files);  // no instructions, no changes, no save
    t.console.set_charset(g.charset);
    EXPECT_THROW(run_program(t.ctx), ScriptEnded);
    EXPECT_NE(t.out().find("         L - \x1b[1mL\x1b[0mabel a disk on drive " + g.esc + "\n"),
              std::string::npos)
        << g.name << "\n"
        << t.out();
  }
}

TEST(ShownNames, DriveMapNoticesQuoteTheirLinesAsText) {
  const std::vector<std::string> notices{
      "DISKLORE.DRV line 1: a quote is not closed: A: \"\x1b"
      "c\x1b]0;X\x07",
      "DISKLORE.DRV line 2: nothing matches /home/me/M\u00FAsica/*.img \x9b"
      "2J",
  };
  for (const ScreenGlyphs& g : kScreens) {
    TestPlatform t("n");
    t.console.set_charset(g.charset);
    t.clock.time = DateTime{1985, 1, 1, 0, 0, 0};  // ends at the date question
    run_program(t.ctx, notices);
    const std::string u = g.charset == ScreenCharset::kUtf8 ? "\u00FA" : "?";
    const std::string shown =
        "DISKLORE.DRV line 1: a quote is not closed: A: \"" + g.esc + "c" + g.esc + "]0;X" + g.bel +
        "\n" + "DISKLORE.DRV line 2: nothing matches /home/me/M" + u + "sica/*.img ?2J\n";
    EXPECT_NE(t.out().find("it all.\n\n" + shown + "You have not initialized the date properly."),
              std::string::npos)
        << g.name << "\n"
        << t.out();
  }
}

// A disk whose label holds a full reset and an 8-bit CSI.
FakeDisk crafted_disk() {
  FakeDisk d = FakeDisk::labelled(
      "\x1b"
      "c\x9b"
      "2J");
  d.file("\\A.TXT");
  return d;
}

TEST(ShownNames, LabelShowsACraftedLabelAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    DiskPlatform t("<ret>");
    t.console.set_charset(g.charset);
    t.make_tables();
    t.drives.insert('A', crafted_disk());
    label_disk(t.ctx);
    EXPECT_EQ(t.out(),
              "\nVolume name: " + g.esc + "c" + g.csi + "2J      \nEnter desired volume name: \n")
        << g.name;
  }
}

TEST(ShownNames, RemoveNamesACraftedDiskAsText) {
  const std::string ask =
      "\nHit \x1b[1mSPACE\x1b[0m to read volume name from disk, \x1b[1mE\x1b[0m to enter by\n"
      "hand, or \x1b[1mENTER\x1b[0m to return to main menu: ";
  for (const ScreenGlyphs& g : kScreens) {
    DiskPlatform t("<space>x<space><space><ret>");
    t.console.set_charset(g.charset);
    t.make_tables();
    t.drives.insert('A', crafted_disk());
    diskadd(t.ctx);  // SPACE adds it, x ends the A command
    ASSERT_EQ(t.ctx.db.nv, 1) << t.out();
    t.console.clear_output();
    remove_disks(t.ctx);
    const std::string name = g.esc + "c" + g.csi + "2J      ";
    EXPECT_EQ(t.out(), ask + " \nVolume " + name + " deleted\n" + ask + " \nVolume " + name +
                           " not found in database\n" + ask + "\r\n")
        << g.name;
  }
}

}  // namespace
}  // namespace disklore::test
