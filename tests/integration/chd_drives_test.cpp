// CHD images through the program's own drive layer: each FAT partition of
// a CHD hard disk a disk of the drive's list, a CHD of a CD its ISO 9660
// volume, and a CHD that cannot be read named with the reason in the
// title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "integration/media_drives.h"

namespace disklore::test {
namespace {

TEST(ChdDrives, AHardDiskGivesEachPartitionAndACdItsVolume) {
  MediaDrives m("A: hd_lzma.chd hd_child.chd mixed.chd advance\n",
                std::string(DISKLORE_FIXTURES) + "/chd");
  Drives& d = m.host->drives();
  EXPECT_EQ(m.host->title(), "A: hd_lzma.chd:1  image 1 of 4");
  EXPECT_EQ(d.read_label('A'), "VDISKHD    ");
  d.disk_done('A');
  EXPECT_EQ(m.host->title(), "A: hd_lzma.chd:2  image 2 of 4");
  EXPECT_EQ(d.read_label('A'), "VDISKSMALL ");
  d.disk_done('A');
  EXPECT_EQ(d.read_label('A'), "CHDCD      ") << "the CHD that cannot be read is passed over";
  EXPECT_EQ(m.host->title(),
            "A: mixed.chd  image 4 of 4  not a disk: hd_child.chd (a CHD that needs its parent)");
  EXPECT_FALSE(d.rename_label('A', "CHDCD      ", "NEWNAME    "));
}

}  // namespace
}  // namespace disklore::test
