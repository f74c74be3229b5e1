// ISO 9660 images made by genisoimage, read through the image source: the
// catalogue a walk sees is the one `isoinfo -l` reports, with names in 8.3,
// packed dates held to 1980, the hidden flag, the label from the volume
// identifier, no free space, files read back, and label writes refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/image_source.h"

namespace disklore {
namespace {

using fattest::fixture;
using fattest::ImageCopy;
using fattest::run;

// One entry as `isoinfo -l` lists it.
struct Listed {
  std::string name;  // as recorded, with its version
  bool dir = false;
  bool hidden = false;
  uint32_t size = 0;
  unsigned year = 0, month = 0, day = 0;
};

// The directories of `isoinfo -l`, by DOS path ("\\DOCS\\OLD\\").
std::map<std::string, std::vector<Listed>> isoinfo_listing(const std::string& image) {
  std::map<std::string, std::vector<Listed>> out;
  std::istringstream text(run("isoinfo -l -i " + fattest::shell_quoted(image)));
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string line, dir;
  while (std::getline(text, line)) {
    if (line.rfind("Directory listing of ", 0) == 0) {
      dir = line.substr(21);
      for (char& c : dir)
        if (c == '/') c = '\\';
      out[dir];
      continue;
    }
    if (line.size() < 60 || (line[0] != 'd' && line[0] != '-')) continue;
    Listed l;
    l.dir = line[0] == 'd';
    std::istringstream f(line.substr(10));
    std::string uid, gid, zero, month, open, extent;
    f >> uid >> gid >> zero >> l.size >> month >> l.day >> l.year;
    for (unsigned m = 0; m < 12; ++m)
      if (month == kMonths[m]) l.month = m + 1;
    const size_t close = line.find(']');
    l.hidden = line.substr(close - 2, 2) == "01";
    l.name = line.substr(close + 3);
    while (!l.name.empty() && l.name.back() == ' ') l.name.pop_back();
    out[dir].push_back(l);
  }
  return out;
}

std::vector<DirEntry> list_all(DiskSource& src, std::string_view dir, Reach* reach = nullptr) {
  std::vector<DirEntry> out;
  auto s = src.list(dir);
  DirEntry e;
  while (s->next(e)) out.push_back(e);
  if (reach) *reach = s->reach();
  return out;
}

std::string read_file(DiskSource& src, std::string_view path) {
  auto s = src.open_read(path);
  if (!s) return "<none>";
  std::string out;
  char buf[1000];
  size_t n;
  while ((n = s->read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

// The DOS name a CD-ROM extension gives an ISO name: the version and a
// closing dot dropped; the long names of the fixture by the short-name rule.
std::string dos_name_of(const std::string& iso) {
  static const std::map<std::string, std::string> kLong = {{"LONG_NAME_ONE.TEXT", "LONG_N~1.TEX"},
                                                           {"LONG_NAME_TWO.TEXT", "LONG_N~2.TEX"}};
  if (iso == ".") return ".";
  if (iso == "..") return "..";
  std::string n = iso.substr(0, iso.find(';'));
  if (!n.empty() && n.back() == '.') n.pop_back();
  auto l = kLong.find(n);
  return l == kLong.end() ? n : l->second;
}

uint16_t packed(unsigned year, unsigned month, unsigned day) {
  if (year < 1980) return pack_date(1980, 1, 1);
  return pack_date(static_cast<uint16_t>(year), month, day);
}

class IsoCatalogue : public ::testing::TestWithParam<const char*> {};

TEST_P(IsoCatalogue, EveryDirectoryIsWhatIsoinfoLists) {
  const std::string image = fixture(GetParam());
  const auto expected = isoinfo_listing(image);
  ASSERT_FALSE(expected.empty());
  auto src = make_image_source(image);
  for (const auto& [dir, entries] : expected) {
    SCOPED_TRACE(dir);
    Reach reach = Reach::kCut;
    const std::vector<DirEntry> got = list_all(*src, dir, &reach);
    EXPECT_EQ(reach, Reach::kWhole);
    std::vector<std::string> want_rows, got_rows;
    for (const Listed& l : entries) {
      if (dir == "\\" && (l.name == "." || l.name == "..")) continue;  // never in the root
      std::ostringstream row;
      row << dos_name_of(l.name) << " attr " << ((l.dir ? 0x10 : 0) | (l.hidden ? 0x02 : 0))
          << " size " << (l.dir ? 0 : l.size) << " date " << packed(l.year, l.month, l.day);
      want_rows.push_back(row.str());
    }
    for (const DirEntry& e : got) {
      std::ostringstream row;
      row << e.name << " attr " << int(e.attr) << " size " << e.size << " date " << e.date;
      got_rows.push_back(row.str());
    }
    EXPECT_EQ(got_rows, want_rows);
  }
}

INSTANTIATE_TEST_SUITE_P(Genisoimage, IsoCatalogue,
                         ::testing::Values("iso_nested.iso", "iso_plain.iso", "iso_hostile.iso"));

TEST(IsoRead, TimesAreTheRecordedOnesAndDatesBefore1980AreHeldTo1980) {
  auto src = make_image_source(fixture("iso_nested.iso"));
  const auto root = list_all(*src, "\\");
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root[0].time, pack_time(12, 34, 56));
  EXPECT_EQ(root[0].date, pack_date(1996, 7, 14));
  const auto old = list_all(*src, "\\DOCS\\OLD\\DEEPEST\\");
  EXPECT_EQ(old.back().name, "END.TXT");
  EXPECT_EQ(old.back().date, pack_date(1980, 1, 1));
  EXPECT_EQ(old.back().time, 0);
}

TEST(IsoRead, TheLabelIsTheVolumeIdentifierCutTo11) {
  EXPECT_EQ(make_image_source(fixture("iso_nested.iso"))->label(), "ARCHIVE_CD_");
  EXPECT_EQ(make_image_source(fixture("iso_plain.iso"))->label(), "SHORT      ");
}

TEST(IsoRead, NoFreeSpaceAndTheVolumeSizeInTotal) {
  const std::string image = fixture("iso_nested.iso");
  const std::string d = run("isoinfo -d -i " + fattest::shell_quoted(image));
  const size_t at = d.find("Volume size is: ");
  ASSERT_NE(at, std::string::npos);
  const uint32_t blocks = static_cast<uint32_t>(std::stoul(d.substr(at + 16)));
  auto fs = make_image_source(image)->free_space();
  ASSERT_TRUE(fs);
  EXPECT_EQ(fs->free_clusters, 0u);
  EXPECT_EQ(uint64_t{fs->total_clusters} * fs->sectors_per_cluster * fs->bytes_per_sector,
            uint64_t{blocks} * 2048);
}

TEST(IsoRead, FilesAreReadByTheirDosNames) {
  auto src = make_image_source(fixture("iso_nested.iso"));
  EXPECT_EQ(read_file(*src, "\\README.TXT"), "read me\r\n");
  EXPECT_EQ(read_file(*src, "\\NOEXT"), "no extension\r\n");
  EXPECT_EQ(read_file(*src, "\\DOCS\\LONG_N~2.TEX"), "two!\r\n");
  EXPECT_EQ(read_file(*src, "\\DOCS\\OLD\\..\\MANUAL.TXT"), "manual\r\n");
  EXPECT_EQ(read_file(*src, "\\TOOLS\\RUN.EXE"), std::string(8000, 'r'));
  EXPECT_EQ(read_file(*src, "\\DOCS"), "<none>");
  EXPECT_EQ(read_file(*src, "\\DOCS\\MISSING.TXT"), "<none>");
  EXPECT_EQ(read_file(*src, "\\NOWHERE\\README.TXT"), "<none>");
}

TEST(IsoRead, LabelWritesAreRefusedAsOnAWriteProtectedDiskette) {
  ImageCopy img("iso_plain.iso");
  const std::vector<uint8_t> before = fattest::read_all(img.path());
  auto src = make_image_source(img.path());
  EXPECT_FALSE(src->create_label("NEW        ", DateTime{}));
  EXPECT_FALSE(src->rename_label("SHORT      ", "NEW        ", DateTime{}));
  EXPECT_EQ(fattest::read_all(img.path()), before);
  EXPECT_EQ(src->host_path("\\ONE.TXT"), std::nullopt);
}

TEST(IsoRead, KnownByItsDescriptorsWhateverItsNameAndFatImagesStayFat) {
  ImageCopy iso("iso_plain.iso");
  const std::string renamed = iso.folder() + "/DISC.IMG";
  ASSERT_EQ(std::rename(iso.path().c_str(), renamed.c_str()), 0);
  auto src = make_image_source(renamed);
  EXPECT_TRUE(src->is_disk());
  EXPECT_EQ(src->label(), "SHORT      ");
  EXPECT_EQ(list_all(*src, "\\SUB\\").size(), 3u);
  auto fat = make_image_source(fixture("idx_work.img"));
  EXPECT_TRUE(fat->is_disk());
  EXPECT_EQ(fat->label(), "WORK       ");
  // A file that is neither is no disk: an empty drive.
  const std::string junk = iso.folder() + "/NOTES.TXT";
  fattest::run("head -c 40000 /dev/zero | tr '\\0' x >" + fattest::shell_quoted(junk));
  auto none = make_image_source(junk);
  EXPECT_FALSE(none->is_disk());
  EXPECT_EQ(none->label(), std::nullopt);
  EXPECT_TRUE(list_all(*none, "\\").empty());
}

TEST(IsoRead, AnImageReplacedInTheDriveIsReadAfresh) {
  ImageCopy a("iso_plain.iso");
  auto src = make_image_source(a.path());
  EXPECT_EQ(src->label(), "SHORT      ");
  EXPECT_EQ(list_all(*src, "\\SUB\\").size(), 3u);
  const std::string other = a.folder() + "/other.iso";
  fattest::run("cp " + fattest::shell_quoted(fixture("iso_nested.iso")) + " " +
               fattest::shell_quoted(other) + " && mv " + fattest::shell_quoted(other) + " " +
               fattest::shell_quoted(a.path()));
  EXPECT_EQ(src->label(), "ARCHIVE_CD_");
  EXPECT_TRUE(list_all(*src, "\\SUB\\").empty());
  EXPECT_EQ(list_all(*src, "\\DOCS\\").size(), 6u);
}

}  // namespace
}  // namespace disklore
