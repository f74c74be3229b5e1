// Our reading of every fixture image against mtools' own: the whole
// directory walk against `mdir -/ -a` (names, slot order, sizes, dates,
// times), attributes against `mattrib -/`, the label against `mlabel -s`,
// free space against mdir's "bytes free", the cluster count against
// `fsck.fat -v`.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <sstream>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"
#include "platform/host/media/disk_opener.h"

namespace disklore {
namespace {

using fattest::fixture;
using fattest::run;
using fattest::shell_quoted;

struct ImageCase {
  const char* file;  // what mtools reads
  uint64_t offset;   // of the FAT volume in it
  size_t min_entries;
  // What we read, when it is not the same file: the same disk in another
  // form (a DOS 1.x twin without its parameter block, a container made of
  // the file by another tool).
  const char* ours = nullptr;
  int partition = 0;  // which FAT partition of ours (0: the first, or the disk itself)
};

const ImageCase kImages[] = {
    {"fd360.img", 0, 30},
    {"fd144.img", 0, 15},
    {"fd720.img", 0, 1},
    {"fdfull.img", 0, 16},
    {"fat16.img", 0, 125},
    {"fat32.img", 0, 90},
    {"hd.img", 2097152, 5},
    {"dos1-160-twin.img", 0, 6, "dos1-160.img"},
    {"dos1-180-twin.img", 0, 6, "dos1-180.img"},
    {"dos1-320-twin.img", 0, 6, "dos1-320.img"},
    {"dos1-360-twin.img", 0, 6, "dos1-360.img"},
    // The same disks in the containers other tools made of them.
    {"imd_1440.img", 0, 3, "imd_1440.imd"},
    {"imd_360.img", 0, 2, "imd_360.imd"},
    {"cqm_1440.img", 0, 3, "cqm_1440.cqm"},
    {"cqm_360.img", 0, 2, "cqm_360.cqm"},
    {"td0_fd144.img", 0, 2, "td0_fd144.td0"},
    {"td0_fd144.img", 0, 2, "td0_fd144_adv.td0"},
    {"td0_fd720.img", 0, 1, "td0_fd720_adv.td0"},
    {"gz-fd144.img", 0, 3, "gz-fd144.img.gz"},
    {"stack/fd.img", 0, 2, "stack/fd.imd.gz"},
    {"stack/fd.img", 0, 2, "stack/fd.vhd.zip"},
    {"stack/fd.img", 0, 2, "stack/fd.td0.zip.gz"},
    {"zip-fd144.img", 0, 2, "zip-deflated.zip"},
    {"zip-fd144.img", 0, 2, "zip-stored.zip"},
    {"vdisk_hd.raw", 27262976, 1, "vdisk_hd.raw", 2},
    {"vdisk_hd.raw", 1048576, 3, "vmdk_hd_sparse.vmdk"},
    {"vdisk_hd.raw", 27262976, 1, "vmdk_hd_stream.vmdk", 2},
    {"vdisk_fd.raw", 0, 2, "vmdk_fd_stream.vmdk"},
    {"vdisk_hd.raw", 1048576, 3, "qcow2_hd.qcow2"},
    {"vdisk_hd.raw", 27262976, 1, "qcow2_hd_c.qcow2", 2},
    {"vdisk_hd.raw", 1048576, 3, "qcow2_hd_v2c.qcow2"},
    {"vdisk_fd.raw", 0, 2, "qcow2_fd_c.qcow2"},
    {"vdisk_hd.raw", 1048576, 3, "chd/hd_lzma.chd"},
    {"vdisk_hd.raw", 27262976, 1, "chd/hd_huff.chd", 2},
    {"vdisk_hd.raw", 1048576, 3, "chd/hd_flac.chd"},
    {"vhd/fd.img", 0, 3, "vhd/fd-fixed.vhd"},
    {"vhd/fd.img", 0, 3, "vhd/fd-dynamic.vhd"},
    {"vhd/hd.img", 1048576, 5, "vhd/hd-fixed.vhd"},
    {"vhd/hd.img", 1048576, 5, "vhd/hd-dynamic.vhd"},
    {"vdi/fd.img", 0, 3, "vdi/fd-static.vdi"},
    {"vdi/fd.img", 0, 3, "vdi/fd-dynamic.vdi"},
    {"vdi/hd.img", 1048576, 5, "vdi/hd-static.vdi"},
    {"vdi/hd.img", 1048576, 5, "vdi/hd-dynamic.vdi"},
};

void PrintTo(const ImageCase& c, std::ostream* os) {
  *os << (c.ours ? c.ours : c.file);
  if (c.partition) *os << ":" << c.partition;
}

std::unique_ptr<DiskSource> our_source(const ImageCase& c) {
  return make_fat_source(std::make_shared<media::DiskOpener>(fixture(c.ours ? c.ours : c.file)),
                         c.partition);
}

std::string mtools_image(const ImageCase& c) {
  std::string s = fixture(c.file);
  if (c.offset) s += "@@" + std::to_string(c.offset);
  return shell_quoted(s);
}

// One entry as mdir lists it, with its path in short names and the path
// mtools itself uses (long names where there are any).
struct Listed {
  std::string path;
  std::string display;
  bool dir = false;
  uint32_t size = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

std::vector<Listed> mdir_listing(const ImageCase& c, uint64_t* bytes_free) {
  const std::string out = run("mdir -/ -a -i " + mtools_image(c) + " ::/");
  static const std::regex entry(
      R"(^(.{8}) (.{3}) +(<DIR>|\d+) +(\d{4})-(\d\d)-(\d\d) +(\d+):(\d\d) ?(?: (.*))?$)");
  static const std::regex header(R"(^Directory for ::(/.*)$)");
  static const std::regex free_line(R"(^ +([\d ]+) bytes free$)");
  std::map<std::string, std::string> short_of{{"/", "\\"}};  // mtools dir path -> our dir path
  std::vector<Listed> all;
  std::string shown_dir, short_dir;
  std::istringstream lines(out);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, m, header)) {
      shown_dir = m[1];
      short_dir = short_of.at(shown_dir);
    } else if (std::regex_match(line, m, free_line)) {
      std::string digits = m[1];
      std::erase(digits, ' ');
      *bytes_free = std::stoull(digits);
    } else if (std::regex_match(line, m, entry)) {
      auto trim = [](std::string s) {
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
      };
      const std::string base = trim(m[1]), ext = trim(m[2]);
      const std::string name = ext.empty() ? base : base + "." + ext;
      Listed l;
      l.path = short_dir + name;
      const std::string longname = m[9].matched ? std::string(m[9]) : std::string();
      l.display = (shown_dir == "/" ? "/" : shown_dir + "/") + (longname.empty() ? name : longname);
      l.dir = m[3] == "<DIR>";
      l.size = l.dir ? 0 : static_cast<uint32_t>(std::stoul(m[3]));
      l.year = std::stoi(m[4]);
      l.month = std::stoi(m[5]);
      l.day = std::stoi(m[6]);
      l.hour = std::stoi(m[7]);
      l.minute = std::stoi(m[8]);
      if (l.dir && name != "." && name != "..") short_of[l.display] = l.path + "\\";
      all.push_back(l);
    }
  }
  return all;
}

// Bytes above 7Fh as mtools shows them in the C locale.
std::string as_shown(std::string s) {
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) >= 0x80) ch = '_';
  return s;
}

class FatAgainstMtools : public testing::TestWithParam<ImageCase> {};

TEST_P(FatAgainstMtools, WalkMatchesMdirEntryForEntry) {
  const ImageCase& c = GetParam();
  uint64_t bytes_free = 0;
  const std::vector<Listed> theirs = mdir_listing(c, &bytes_free);
  auto src = our_source(c);
  const std::vector<fattest::Walked> ours = fattest::walk(*src);
  ASSERT_GE(theirs.size(), c.min_entries);
  ASSERT_EQ(ours.size(), theirs.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    const DirEntry& e = ours[i].entry;
    const Listed& t = theirs[i];
    SCOPED_TRACE(t.path);
    EXPECT_EQ(as_shown(ours[i].path), t.path);
    EXPECT_EQ((e.attr & attr::kDirectory) != 0, t.dir);
    EXPECT_EQ(e.size, t.size);
    EXPECT_EQ(1980 + (e.date >> 9), t.year);
    EXPECT_EQ((e.date >> 5) & 15, t.month);
    EXPECT_EQ(e.date & 31, t.day);
    EXPECT_EQ(e.time >> 11, t.hour);
    EXPECT_EQ((e.time >> 5) & 63, t.minute);
  }
}

TEST_P(FatAgainstMtools, AttributesMatchMattrib) {
  const ImageCase& c = GetParam();
  uint64_t bytes_free = 0;
  const std::vector<Listed> theirs = mdir_listing(c, &bytes_free);
  std::map<std::string, std::string> path_of;  // mtools path -> ours
  for (const Listed& l : theirs) path_of[l.display] = l.path;
  std::map<std::string, uint8_t> ours;
  auto src = our_source(c);
  for (const fattest::Walked& w : fattest::walk(*src)) ours[as_shown(w.path)] = w.entry.attr;

  const std::string out = run("mattrib -/ -i " + mtools_image(c) + " ::/");
  std::istringstream lines(out);
  std::string line;
  size_t checked = 0;
  while (std::getline(lines, line)) {
    const size_t at = line.find("::/");
    if (at == std::string::npos || line.size() == at + 3) continue;  // the root itself
    const std::string flags = line.substr(0, at);
    std::string shown = line.substr(at + 2);
    for (char& ch : shown)
      if (static_cast<unsigned char>(ch) >= 0x80) ch = '_';
    ASSERT_TRUE(path_of.count(shown)) << shown;
    const std::string path = path_of[shown];
    ASSERT_TRUE(ours.count(path)) << path;
    const uint8_t a = ours[path];
    SCOPED_TRACE(path);
    EXPECT_EQ((a & attr::kArchive) != 0, flags.find('A') != std::string::npos);
    EXPECT_EQ((a & attr::kSystem) != 0, flags.find('S') != std::string::npos);
    EXPECT_EQ((a & attr::kHidden) != 0, flags.find('H') != std::string::npos);
    EXPECT_EQ((a & attr::kReadOnly) != 0, flags.find('R') != std::string::npos);
    ++checked;
  }
  EXPECT_GE(checked, c.min_entries / 2);
}

TEST_P(FatAgainstMtools, LabelMatchesMlabel) {
  const ImageCase& c = GetParam();
  const std::string out = run("mlabel -s -i " + mtools_image(c) + " ::");
  auto src = our_source(c);
  const std::optional<std::string> label = src->label();
  if (out.find("Volume has no label") != std::string::npos) {
    EXPECT_FALSE(label);
  } else {
    ASSERT_TRUE(label) << out;
    EXPECT_EQ(label->size(), 11u);
    EXPECT_EQ(" Volume label is " + *label + "\n", out);
  }
}

TEST_P(FatAgainstMtools, SpaceMatchesMdirAndFsck) {
  const ImageCase& c = GetParam();
  uint64_t bytes_free = 0;
  (void)mdir_listing(c, &bytes_free);
  auto src = our_source(c);
  const std::optional<FreeSpace> fs = src->free_space();
  ASSERT_TRUE(fs);
  EXPECT_EQ(uint64_t{fs->free_clusters} * fs->sectors_per_cluster * fs->bytes_per_sector,
            bytes_free);
  // fsck.fat reads a volume file, so a partition is cut out first.
  fattest::ImageCopy copy(c.file);
  std::string volume = copy.path();
  if (c.offset) {
    volume += ".part";
    (void)run("dd if=" + shell_quoted(copy.path()) + " of=" + shell_quoted(volume) +
              " bs=512 skip=" + std::to_string(c.offset / 512));
  }
  const std::string out = run("fsck.fat -n -v " + shell_quoted(volume));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"((\d+) data clusters)"))) << out;
  EXPECT_EQ(fs->total_clusters, std::stoul(m[1]));
  const std::regex per_cluster(R"((\d+) bytes per cluster)");
  ASSERT_TRUE(std::regex_search(out, m, per_cluster));
  EXPECT_EQ(fs->sectors_per_cluster * fs->bytes_per_sector, std::stoul(m[1]));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FatAgainstMtools, testing::ValuesIn(kImages),
                         [](const testing::TestParamInfo<ImageCase>& i) {
                           std::string n = i.param.ours ? i.param.ours : i.param.file;
                           if (i.param.partition) n += "_" + std::to_string(i.param.partition);
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace disklore
