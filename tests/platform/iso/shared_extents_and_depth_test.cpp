// CD-ROM images made by genisoimage at the edges of what is read: files
// that share one extent (hard links) take no Joliet name, since neither
// name is the file's alone; a directory 127 levels below the root is read
// whole, and one 128 levels below is out of reach.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/image_source.h"

namespace disklore {
namespace {

std::string fixture(const std::string& name) {
  return std::string(DISKLORE_FIXTURES) + "/mutation/" + name;
}

struct Listed {
  std::map<std::string, std::string> long_names;  // by 8.3 name
  Reach reach = Reach::kWhole;
  bool searched = false;
};

Listed list(DiskSource& s, const std::string& dir) {
  Listed out;
  std::unique_ptr<DirSearch> search = s.list(dir);
  if (!search) return out;
  out.searched = true;
  DirEntry e;
  while (search->next(e)) out.long_names[e.name] = e.long_name;
  out.reach = search->reach();
  return out;
}

TEST(IsoLimits, FilesSharingAnExtentTakeNoJolietName) {
  const std::unique_ptr<DiskSource> s = make_image_source(fixture("iso-links.iso"));
  const Listed root = list(*s, "\\");
  EXPECT_EQ(root.reach, Reach::kWhole);
  const std::map<std::string, std::string> want = {
      {"FIRST_LO.TXT", ""}, {"SECOND_L.TXT", ""}, {"THIRD_LO.TXT", "third_long_name.txt"}};
  EXPECT_EQ(root.long_names, want);
}

TEST(IsoLimits, ADirectory127LevelsDownIsReadAnd128IsNot) {
  const std::unique_ptr<DiskSource> s = make_image_source(fixture("iso-deep.iso"));
  std::string path = "\\";
  for (int level = 1; level <= 127; ++level) path += "D\\";
  const Listed at127 = list(*s, path);
  ASSERT_TRUE(at127.searched);
  EXPECT_EQ(at127.reach, Reach::kWhole);
  const std::map<std::string, std::string> want = {
      {".", ""}, {"..", ""}, {"AT_LEVEL.TXT", "at level 127.txt"}, {"D", ""}};
  EXPECT_EQ(at127.long_names, want);

  const Listed at128 = list(*s, path + "D\\");
  EXPECT_EQ(at128.reach, Reach::kTooDeep);
  EXPECT_TRUE(at128.long_names.empty());
}

}  // namespace
}  // namespace disklore
