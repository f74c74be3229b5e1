// A CD and a hard disk, each plain and as CHD images (tests/e2e/chd_box.sh),
// side by side in one box labelled by file name: SPACE alone catalogues
// them, and each CHD's disk is its plain twin's through W and the export,
// file for file and in its free space and size.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness/box.h"
#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

TEST(ChdBox, EachChdIsCataloguedAsItsPlainTwin) {
  Folder f;
  ASSERT_TRUE(make_box(f, "chd_box.sh"));
  const std::vector<std::string> disks = {"1-ISO", "2-CD", "3-RAW", "4-HD", "5-HD"};

  Session s(box_session(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  ASSERT_NO_FATAL_FAILURE(read_box(s, disks, "A: empty  all 5 images read"));
  ASSERT_NO_FATAL_FAILURE(save_and_quit(s));

  for (const char* report : {"--files", "--disks"}) {
    SCOPED_TRACE(report);
    auto by_disk = export_by_disk(f.dir, report);
    ASSERT_EQ(by_disk.size(), disks.size());
    EXPECT_FALSE(by_disk["1-ISO"].empty());
    EXPECT_FALSE(by_disk["4-HD"].empty());
    EXPECT_EQ(by_disk["2-CD"], by_disk["1-ISO"]);
    EXPECT_EQ(by_disk["3-RAW"], by_disk["1-ISO"]);
    EXPECT_EQ(by_disk["5-HD"], by_disk["4-HD"]);
  }
}

}  // namespace
}  // namespace disklore::e2e
