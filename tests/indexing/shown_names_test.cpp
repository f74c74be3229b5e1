// A crafted disk's label and directory names in the messages of the A
// command, shown as characters, never as terminal commands.

#include <gtest/gtest.h>

#include <string>

#include "indexing/diskadd.h"
#include "support/fake_drives.h"
#include "support/screen_glyphs.h"

namespace disklore::test {
namespace {

// A label with a title set, and an empty directory named with an 8-bit
// CSI, the byte that is a C1 letter on a FAT disk (¢ in code page 437).
FakeDisk crafted_disk() {
  FakeDisk d = FakeDisk::labelled("\x1b]0;X\x07");
  d.file("\\A.TXT").dir(
      "\\\x9b"
      "2J");
  return d;
}

TEST(ShownNames, AddingACraftedDiskShowsItsNamesAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    DiskPlatform t("<space>x");
    t.console.set_charset(g.charset);
    t.make_tables();
    t.drives.insert('A', crafted_disk());
    diskadd(t.ctx);
    const std::string hit = "\nHit SPACE bar to read next disk, any other key if done: ";
    const std::string dir = "A:\\" + g.csi + "2J\\*.*";
    EXPECT_EQ(t.out(), hit + "\nVolume name: " + g.esc + "]0;X" + g.bel + "     \n" +
                           "No files found in " + dir + "\n" + hit)
        << g.name;
  }
}

TEST(ShownNames, ACraftedIndexingDriveIsNamedAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    DiskPlatform t("<space>x");
    t.console.set_charset(g.charset);
    t.make_tables();
    t.ctx.settings.idxdrive = "A:\x1b";  // as a crafted DISKLORE.CNF gives it
    t.drives.insert('A', crafted_disk());
    diskadd(t.ctx);
    const std::string spec = "A:" + g.esc + "*.*";
    EXPECT_NE(t.out().find("No files found in " + spec + "\nNo subdirectories in " + spec + "\n"),
              std::string::npos)
        << g.name << "\n"
        << t.out();
  }
}

TEST(ShownNames, ACraftedDiskReadOnlyInPartIsNamedAsText) {
  for (const ScreenGlyphs& g : kScreens) {
    DiskPlatform t;
    t.console.set_charset(g.charset);
    t.make_tables(2, 300, 600);  // the second reading stops at the limit
    FakeDisk d = crafted_disk();
    d.file("\\B.TXT");
    t.drives.insert('A', d);
    t.console.feed("<space>x");
    diskadd(t.ctx);
    t.console.clear_output();
    t.console.feed("<space>y");
    diskadd(t.ctx);
    EXPECT_TRUE(t.out().ends_with("\n\aVolume " + g.esc + "]0;X" + g.bel +
                                  "      not read in full, the old entry is kept\n"))
        << g.name << "\n"
        << t.out();
  }
}

}  // namespace
}  // namespace disklore::test
