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

// A medium that counts the bytes and the calls read through it.
class Counted : public Medium {
 public:
  struct Reads {
    uint64_t bytes = 0, calls = 0;
  };
  Counted(std::unique_ptr<Medium> inner, Reads* reads) : inner_(std::move(inner)), reads_(reads) {}
  uint64_t length() const override { return inner_->length(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    reads_->bytes += n;
    ++reads_->calls;
    return inner_->read(offset, buffer, n);
  }

 private:
  std::unique_ptr<Medium> inner_;
  Reads* reads_;
};

// What partitions are counted on at start-up: a disk reached without
// unpacking anything, through a few reads of headers and tables. A
// compressed file or archive (a gzip whose trailer claims a hard disk's
// length, a zipped VHD) and a diskette archive give none, read no further
// than their signatures and trailers.
TEST(Medium, NothingIsUnpackedToCountADisksPartitions) {
  struct Case {
    const char* fixture;
    bool reached;
    uint64_t most_bytes;
  };
  for (const Case& c : {Case{"vdisk_hd.raw", true, 4096}, Case{"qcow2_hd_c.qcow2", true, 1 << 20},
                        Case{"vmdk_hd_stream.vmdk", true, 1 << 20}, Case{"gz-bomb.gz", false, 4096},
                        Case{"gz-cd.iso.gz", false, 4096}, Case{"gz-fd144.img.gz", false, 4096},
                        Case{"stack/fd.vhd.zip", false, 4096}, Case{"stack/fd.imd.gz", false, 4096},
                        Case{"imd_1440.imd", false, 4096}, Case{"td0_fd144_adv.td0", false, 4096},
                        Case{"cqm_360.cqm", false, 4096}}) {
    auto file = open_file_medium(std::string(DISKLORE_FIXTURES) + "/" + c.fixture, Access::kRead);
    ASSERT_TRUE(file) << c.fixture;
    Counted::Reads reads;
    const auto disk = disk_unpacking_nothing(std::make_unique<Counted>(std::move(file), &reads));
    EXPECT_EQ(disk != nullptr, c.reached) << c.fixture;
    EXPECT_LE(reads.bytes, c.most_bytes) << c.fixture;
    EXPECT_LE(reads.calls, 64u) << c.fixture;
  }
}

}  // namespace
}  // namespace disklore::media
