// Disks in containers and partitions through the program's own drive
// layer, set up as the program sets it up: each FAT partition of a hard
// disk a medium of the drive's list, a container that cannot be read named
// with the reason in the title, and no label ever written into one.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "integration/media_drives.h"

namespace disklore::test {
namespace {

// A fixture copied into a scratch folder of its own, to be written.
struct Copy {
  explicit Copy(const std::string& name) {
    char tmpl[] = "/tmp/disklore-media-XXXXXX";
    folder = mkdtemp(tmpl) ? tmpl : "";
    path = folder + "/" + std::filesystem::path(name).filename().string();
    std::filesystem::copy_file(std::string(DISKLORE_FIXTURES) + "/" + name, path);
  }
  ~Copy() { std::filesystem::remove_all(folder); }
  std::string folder, path;
};

TEST(MediaDrives, EveryFatPartitionOfAHardDiskIsADiskOfTheList) {
  MediaDrives m("A: vdisk_hd.raw qcow2_hd_c.qcow2 vdisk_fd.raw advance\n");
  Drives& d = m.host->drives();
  EXPECT_EQ(m.host->title(), "A: vdisk_hd.raw:1  image 1 of 5");
  EXPECT_EQ(d.read_label('A'), "VDISKHD    ");
  d.disk_done('A');
  EXPECT_EQ(m.host->title(), "A: vdisk_hd.raw:2  image 2 of 5");
  EXPECT_EQ(d.read_label('A'), "VDISKSMALL ");
  d.disk_done('A');
  EXPECT_EQ(m.host->title(), "A: qcow2_hd_c.qcow2:1  image 3 of 5");
  EXPECT_EQ(d.read_label('A'), "VDISKHD    ");
  d.disk_done('A');
  EXPECT_EQ(d.read_label('A'), "VDISKSMALL ");
  d.disk_done('A');
  EXPECT_EQ(m.host->title(), "A: vdisk_fd.raw  image 5 of 5") << "a diskette is one disk";
}

TEST(MediaDrives, AContainerThatCannotBeReadIsNamedWithTheReason) {
  MediaDrives m(
      "A: vdisk_fd.raw vhd/differencing.vhd qcow2_top.qcow2 vmdk_fd_sparse.vmdk advance\n");
  Drives& d = m.host->drives();
  d.disk_done('A');
  EXPECT_EQ(d.read_label('A'), "VDISKFD    ") << "the two that cannot be read are passed over";
  EXPECT_EQ(m.host->title(),
            "A: vmdk_fd_sparse.vmdk  image 4 of 4  not a disk: differencing.vhd (a differencing "
            "VHD needs its parent disk) qcow2_top.qcow2 (a qcow2 image that needs its backing "
            "file)");
}

TEST(MediaDrives, NoLabelIsWrittenIntoAContainerButARawImageTakesOne) {
  Copy raw("vdisk_fd.raw");
  Copy packed("gz-fd144.img.gz");
  MediaDrives m("A: " + packed.path + "\nB: " + raw.path + "\n");
  Drives& d = m.host->drives();
  const std::optional<std::string> before = d.read_label('A');
  ASSERT_TRUE(before);
  EXPECT_FALSE(d.rename_label('A', *before, "NEWNAME    "));
  EXPECT_EQ(d.read_label('A'), before);
  EXPECT_TRUE(d.rename_label('B', "VDISKFD    ", "NEWNAME    "));
  EXPECT_EQ(d.read_label('B'), "NEWNAME    ");
}

}  // namespace
}  // namespace disklore::test
