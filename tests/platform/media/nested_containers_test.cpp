// Containers inside containers, down to four: a diskette gzipped four
// times over, or made a qcow2 disk four times over, reads as the diskette;
// a fifth container is refused, and a fifth virtual disk is not looked
// into when partitions are counted.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

std::string fixture(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/mutation/" + name;
}

std::unique_ptr<Medium> file_of(const std::string& name) {
  return open_file_medium(fixture(name), Access::kRead);
}

class Nested : public testing::TestWithParam<const char*> {};

TEST_P(Nested, FourContainersReadAndAFifthIsRefused) {
  const std::string raw = mediatest::fixture_bytes("mutation/nest.img");
  const std::string kind = GetParam();
  Unpacked four = unpack(file_of("nest-" + kind + "4"));
  ASSERT_TRUE(four.disk) << four.why;
  EXPECT_EQ(four.containers, 4);
  EXPECT_TRUE(mediatest::all_bytes(*four.disk) == raw);
  EXPECT_EQ(make_image_source(fixture("nest-" + kind + "4"))->label(), "NESTED     ");

  const Unpacked five = unpack(file_of("nest-" + kind + "5"));
  EXPECT_FALSE(five.disk);
  EXPECT_EQ(five.why, "containers nested more than four deep");
  const std::unique_ptr<DiskSource> s = make_image_source(fixture("nest-" + kind + "5"));
  EXPECT_FALSE(s->is_disk());
  EXPECT_EQ(s->why_no_disk(), "containers nested more than four deep");
}

INSTANTIATE_TEST_SUITE_P(Kinds, Nested, testing::Values("gz", "qcow"));

TEST(Nested, PartitionsAreCountedThroughFourVirtualDisksAndNoMore) {
  const std::unique_ptr<Medium> four = disk_unpacking_nothing(file_of("nest-qcow4"));
  ASSERT_TRUE(four);
  EXPECT_EQ(four->length(), 1474560U);
  EXPECT_FALSE(disk_unpacking_nothing(file_of("nest-qcow5")));
  EXPECT_FALSE(disk_unpacking_nothing(file_of("nest-gz4"))) << "a gzip file is unpacked to be read";
}

}  // namespace
}  // namespace disklore::media
