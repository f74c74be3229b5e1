// CHD images through the program's own drive layer: each FAT partition of
// a CHD hard disk a disk of the drive's list, a CHD of a CD its ISO 9660
// volume, and a CHD that cannot be read named with the reason in the
// title.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/drives/host_drives.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/fat/fat_source.h"
#include "platform/host/media/disk_opener.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

struct ChdDrives {
  explicit ChdDrives(const std::string& map) {
    HostDrives::Setup s;
    s.map_text = map;
    s.home = "/";
    s.cwd = std::string(DISKLORE_FIXTURES) + "/chd";
    s.open_image = [](const std::string& path) { return make_image_source(path); };
    s.count_partitions = count_fat_partitions;
    s.open_partition = [](const std::string& path, int partition) {
      return make_image_source(std::make_shared<media::DiskOpener>(path), partition);
    };
    host = HostDrives::build(s, clock, console);
  }
  FixedClock clock;
  FakeBreak breaks;
  ScriptedConsole console{breaks};
  std::unique_ptr<HostDrives> host;
};

TEST(ChdDrives, AHardDiskGivesEachPartitionAndACdItsVolume) {
  ChdDrives m("A: hd_lzma.chd hd_child.chd mixed.chd advance\n");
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
