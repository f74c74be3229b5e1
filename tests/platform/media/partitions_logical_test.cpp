// The logical partitions of an extended partition, on disks partitioned by
// sfdisk: each volume of the chain found once, in the chain's order, the
// chain of a Linux extended partition (85h) alike, and a chain that loops
// ending where it first comes back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"
#include "platform/host/media/disk_opener.h"
#include "platform/host/media/file_medium.h"
#include "platform/host/media/partitions.h"

namespace disklore {
namespace {

std::string fixture_path(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/mutation/" + name;
}

// What the file WHICH.TXT of a volume holds, its line end dropped.
std::string which(DiskSource& s) {
  std::unique_ptr<Stream> in = s.open_read("\\WHICH.TXT");
  if (!in) return "(no WHICH.TXT)";
  char buffer[64];
  const size_t n = in->read(buffer, sizeof buffer);
  std::string text(buffer, n);
  return text.substr(0, text.find('\r'));
}

class LogicalPartitions : public testing::TestWithParam<const char*> {};

TEST_P(LogicalPartitions, EveryVolumeOfTheChainOnceInItsOrder) {
  const std::string path = fixture_path(GetParam());
  const std::unique_ptr<media::Medium> disk = media::open_file_medium(path, media::Access::kRead);
  ASSERT_TRUE(disk);
  std::vector<uint64_t> offsets;
  for (const media::PartitionSpan& p : media::partitions(*disk)) {
    offsets.push_back(p.offset / 512);
    EXPECT_EQ(p.bytes, 4096U * 512) << "at sector " << p.offset / 512;
    EXPECT_EQ(p.type, 6) << "at sector " << p.offset / 512;
  }
  EXPECT_EQ(offsets, (std::vector<uint64_t>{2048, 10240, 16384, 22528}));

  ASSERT_EQ(count_fat_partitions(path), 4);
  const std::vector<std::string> names = {"PRIMARY", "LOGICAL1", "LOGICAL2", "LOGICAL3"};
  for (int n = 1; n <= 4; ++n) {
    const std::unique_ptr<DiskSource> s =
        make_fat_source(std::make_shared<media::DiskOpener>(path), n);
    const std::string& name = names[static_cast<size_t>(n) - 1];
    EXPECT_EQ(s->label(), (name + "           ").substr(0, 11)) << "volume " << n;
    EXPECT_EQ(which(*s), name) << "volume " << n;
  }
  EXPECT_FALSE(make_fat_source(std::make_shared<media::DiskOpener>(path), 5)->is_disk());
}

INSTANTIATE_TEST_SUITE_P(Chains, LogicalPartitions,
                         testing::Values("part-logical.img", "part-logical85.img", "part-loop.img"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string n = i.param;
                           n = n.substr(0, n.find('.'));
                           for (char& c : n)
                             if (c == '-') c = '_';
                           return n;
                         });

}  // namespace
}  // namespace disklore
