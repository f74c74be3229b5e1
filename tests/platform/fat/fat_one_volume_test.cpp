// One opening of a FAT volume per walk: the reads of the boot sector and
// of the FAT counted through a medium around the image file, for a walk of
// many directories; and a disk replaced between two searches still seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_order.h"
#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"
#include "platform/host/media/disk_opener.h"
#include "platform/host/media/file_medium.h"

namespace disklore {
namespace {

using fattest::ImageCopy;
using fattest::run;
using fattest::shell_quoted;

// Where a volume's boot sector and first FAT lie in its image.
struct Watched {
  uint64_t boot = 0;  // the boot sector's offset
  uint64_t fat_from = 0, fat_to = 0;
};

Watched watched_of(const std::string& image, uint64_t base) {
  const std::vector<uint8_t> b = fattest::read_all(image);
  const fattest::Layout l = fattest::layout_of(image, base);
  const uint64_t fat_sectors = get_le16(b.data() + base + 0x16);
  return {base, l.fat_offset, l.fat_offset + fat_sectors * l.bytes_per_sector};
}

// What the reads of the watched places came to.
struct Counts {
  int boot_reads = 0;
  int fat_reads = 0;
  uint64_t fat_bytes = 0;
};

// The image file, its reads of the boot sector and the FAT counted.
class CountingMedium : public media::Medium {
 public:
  CountingMedium(std::unique_ptr<media::Medium> file, Watched w, std::shared_ptr<Counts> c)
      : file_(std::move(file)), w_(w), c_(std::move(c)) {}
  uint64_t length() const override { return file_->length(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    const uint64_t end = offset + n;
    if (offset < w_.boot + 512 && end > w_.boot) ++c_->boot_reads;
    if (offset < w_.fat_to && end > w_.fat_from) {
      ++c_->fat_reads;
      c_->fat_bytes += std::min(end, w_.fat_to) - std::max(offset, w_.fat_from);
    }
    return file_->read(offset, buffer, n);
  }

 private:
  std::unique_ptr<media::Medium> file_;
  Watched w_;
  std::shared_ptr<Counts> c_;
};

// The FAT source of `image`, every opening of the file counted in `c`.
std::unique_ptr<DiskSource> counted_source(const std::string& image, uint64_t base,
                                           const std::shared_ptr<Counts>& c) {
  const Watched w = watched_of(image, base);
  auto opener = std::make_shared<media::DiskOpener>(
      image,
      [w, c](const std::string& path, media::Access access) -> std::unique_ptr<media::Medium> {
        auto file = media::open_file_medium(path, access);
        if (!file) return nullptr;
        return std::make_unique<CountingMedium>(std::move(file), w, c);
      });
  return make_fat_source(opener, 0);
}

// mmd's arguments for D01 .. D<n>, each with a subdirectory SUB.
std::string directories(const std::string& image_arg, int n) {
  std::string args;
  for (int i = 1; i <= n; ++i) {
    const std::string d = std::string("::D") + (i < 10 ? "0" : "") + std::to_string(i);
    args += " " + d + " " + d + "/SUB";
  }
  return "mmd -i " + image_arg + args;
}

struct WalkCase {
  const char* name;
  const char* make;  // the shell commands that make IMG
  uint64_t base;     // where the volume begins
};

class OneVolumePerWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(OneVolumePerWalk, ReadsTheBootSectorOnceAndEachByteOfTheFatAtMostOnce) {
  const WalkCase& c = GetParam();
  ImageCopy scratch("fd144.img");
  const std::string img = scratch.folder() + "/walk.img";
  int status = -1;
  const std::string out = run("IMG=" + shell_quoted(img) + "; " + c.make, &status);
  ASSERT_EQ(status, 0) << out;
  const std::string at = c.base ? "@@" + std::to_string(c.base) : "";
  ASSERT_EQ(run(directories(shell_quoted(img + at), 60), &status), "");
  ASSERT_EQ(status, 0);

  auto counts = std::make_shared<Counts>();
  auto src = counted_source(img, c.base, counts);
  ASSERT_TRUE(src->is_disk());
  // What one opening reads of the boot sector: the containers' bids at
  // the file's start, the volume's layout (a hard disk's partition looked
  // at, then opened).
  const int one_opening = counts->boot_reads;
  ASSERT_GE(one_opening, 1);
  ASSERT_EQ(src->label(), std::optional<std::string>("WALKDISK   "));
  const std::vector<fattest::Walked> all = fattest::walk(*src);
  // 60 directories in the root, each with ".", ".." and SUB; SUB with its
  // "." and "..".
  EXPECT_EQ(all.size(), 60u + 60u * 3 + 60u * 2);
  EXPECT_EQ(src->label(), std::optional<std::string>("WALKDISK   "));
  // 121 directory searches and two label reads on that one opening.
  EXPECT_EQ(counts->boot_reads, one_opening);
  EXPECT_GE(counts->fat_reads, 1);
  EXPECT_LE(counts->fat_bytes, watched_of(img, c.base).fat_to - watched_of(img, c.base).fat_from);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, OneVolumePerWalk,
    testing::Values(
        WalkCase{"Diskette", "mkfs.fat -C -n WALKDISK \"$IMG\" 1440 >/dev/null", 0},
        WalkCase{"HardDisk",
                 "truncate -s 40M \"$IMG\" && printf 'start=2048, type=6\\n' | sfdisk -q \"$IMG\" "
                 "&& mkfs.fat -F 16 -n WALKDISK --offset 2048 \"$IMG\" 39936 >/dev/null",
                 1048576}),
    [](const testing::TestParamInfo<WalkCase>& i) { return std::string(i.param.name); });

std::vector<std::string> names_in(DiskSource& src, std::string_view dir) {
  std::vector<std::string> out;
  auto search = src.list(dir);
  DirEntry e;
  while (search->next(e)) out.push_back(e.name);
  return out;
}

TEST(OneVolumePerWalk, ADiskReplacedBetweenTwoSearchesIsSeen) {
  ImageCopy scratch("fd144.img");
  const std::string dir = scratch.folder();
  const std::string disk = dir + "/disk.img";
  int status = -1;
  const std::string out = run(
      "cd " + shell_quoted(dir) +
          " && mkfs.fat -C -n FIRST first.img 1440 >/dev/null && mmd -i first.img ::ONE ::ONE/IN"
          " && mkfs.fat -C -n SECOND second.img 1440 >/dev/null && mmd -i second.img ::TWO"
          " && cp first.img disk.img",
      &status);
  ASSERT_EQ(status, 0) << out;

  auto counts = std::make_shared<Counts>();
  auto src = counted_source(disk, 0, counts);
  EXPECT_EQ(names_in(*src, "\\"), std::vector<std::string>{"ONE"});
  EXPECT_EQ(names_in(*src, "\\ONE\\").size(), 3u);
  EXPECT_EQ(src->label(), std::optional<std::string>("FIRST      "));
  const int one_opening = counts->boot_reads;  // the containers' bids and the layout
  ASSERT_GE(one_opening, 1);

  // Another image put in its place under the same name.
  ASSERT_EQ(run("cd " + shell_quoted(dir) + " && cp second.img next.img && mv next.img disk.img"),
            "");
  EXPECT_EQ(names_in(*src, "\\"), std::vector<std::string>{"TWO"});
  EXPECT_TRUE(names_in(*src, "\\ONE\\").empty()) << "the place known on the first disk";
  EXPECT_EQ(names_in(*src, "\\TWO\\").size(), 2u);
  EXPECT_EQ(src->label(), std::optional<std::string>("SECOND     "));
  EXPECT_EQ(counts->boot_reads, 2 * one_opening) << "the second disk opened once";

  // The first one copied back over it, the same file changed in place.
  ASSERT_EQ(run("cd " + shell_quoted(dir) +
                " && cp first.img disk.img && touch -d '2001-02-03 04:05:06' disk.img"),
            "");
  EXPECT_EQ(names_in(*src, "\\"), std::vector<std::string>{"ONE"});
  EXPECT_EQ(names_in(*src, "\\ONE\\").size(), 3u);
  EXPECT_EQ(counts->boot_reads, 3 * one_opening);
}

}  // namespace
}  // namespace disklore
