#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/host/media/file_medium.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/unpack.h"

namespace disklore::media {
namespace {

TEST(Medium, ASliceReadsOnlyWithinItselfAndItsWhole) {
  std::shared_ptr<Medium> whole = make_memory_medium("0123456789");
  auto slice = make_slice(whole, 4, 100);  // held to the whole's end
  EXPECT_EQ(slice->length(), 6u);
  char b[6] = {};
  ASSERT_TRUE(slice->read(0, b, 6));
  EXPECT_EQ(std::string(b, 6), "456789");
  EXPECT_FALSE(slice->read(1, b, 6));
  EXPECT_FALSE(slice->read(UINT64_MAX, b, 1)) << "no wrap round";
  EXPECT_TRUE(slice->read(6, b, 0));
  EXPECT_EQ(make_slice(whole, 20, 5)->length(), 0u) << "a slice past the end is empty";
  EXPECT_FALSE(slice->write(0, "x", 1)) << "memory is never written";
}

TEST(Medium, AFileOrADeviceIsAMediumAndNothingElseIs) {
  char path[] = "/tmp/medium_test_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "abcdef", 6), 6);
  ::close(fd);
  OpenError error = OpenError::kCannotOpen;
  auto m = open_file_medium(path, Access::kRead, &error);
  ASSERT_TRUE(m);
  EXPECT_EQ(error, OpenError::kNone);
  EXPECT_EQ(m->length(), 6u);
  char b[3];
  ASSERT_TRUE(m->read(3, b, 3));
  EXPECT_EQ(std::string(b, 3), "def");
  EXPECT_FALSE(m->read(4, b, 3));
  EXPECT_FALSE(m->write(0, "x", 1)) << "opened for reading";
  auto w = open_file_medium(path, Access::kWrite);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->write(0, "X", 1));
  ASSERT_TRUE(w->sync());
  ASSERT_TRUE(m->read(0, b, 1));
  EXPECT_EQ(b[0], 'X');
  std::remove(path);
  EXPECT_FALSE(open_file_medium(path, Access::kRead, &error));
  EXPECT_EQ(error, OpenError::kCannotOpen);
  EXPECT_FALSE(open_file_medium("/tmp", Access::kRead)) << "a directory";
  EXPECT_FALSE(open_file_medium("/dev/null", Access::kRead)) << "a character device";
}

// What is counted for partitions at start-up: diskette archives and a
// gzipped diskette are known to hold none without being unpacked.
TEST(Medium, OnlyWhatMayBeAHardDiskIsUnpackedToCountItsPartitions) {
  struct Case {
    const char* fixture;
    bool may;
  };
  for (const Case& c :
       {Case{"imd_1440.imd", false}, Case{"td0_fd144_adv.td0", false}, Case{"cqm_360.cqm", false},
        Case{"gz-fd144.img.gz", false}, Case{"vdisk_hd.raw", true}, Case{"qcow2_hd_c.qcow2", true},
        Case{"stack/fd.vhd.zip", true}}) {
    auto file = open_file_medium(std::string(DISKLORE_FIXTURES) + "/" + c.fixture, Access::kRead);
    ASSERT_TRUE(file) << c.fixture;
    EXPECT_EQ(may_hold_partitions(*file), c.may) << c.fixture;
  }
}

}  // namespace
}  // namespace disklore::media
