// The labels of a swap list whose images answer by their file names.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/disks/short_names.h"

namespace disklore {
namespace {

using Names = std::vector<std::string>;

TEST(FileLabels, MadeFromTheFileNamesAllDifferent) {
  struct Case {
    const char* what;
    Names files;
    Names labels;
  };
  const Case cases[] = {
      {"the extension is dropped, the rest upper-cased",
       {"rescue.iso", "037.img"},
       {"RESCUE", "037"}},
      {"a valid label of 11 keeps its form", {"disk-2019_a.img"}, {"DISK-2019_A"}},
      {"no extension", {"floppy"}, {"FLOPPY"}},
      {"only the last extension goes", {"backup.tar.gz"}, {"BACKUPTAR~1"}},
      {"blanks dropped, cut for the tail", {"Rescue Disk 2019.iso"}, {"RESCUEDIS~1"}},
      {"longer than 11",
       {"installation_disk_one.img", "installation_disk_two.img"},
       {"INSTALLAT~1", "INSTALLAT~2"}},
      {"refused and non-ASCII characters", {"a+b.img", "caf\xc3\xa9.img"}, {"A_B~1", "CAF_~1"}},
      {"one name, two extensions: the first keeps it", {"a.img", "a.iso"}, {"A", "A~1"}},
      {"names differing in case", {"DISK.img", "disk.img"}, {"DISK", "DISK~1"}},
      {"a kept form is taken before the tails", {"x y.img", "XY~1.img"}, {"XY~2", "XY~1"}},
      {"a leading dot is no extension", {".hidden", "..img"}, {"HIDDEN~1", "IMG~1"}},
      {"nothing left of the name", {"+.img", " .img"}, {"_~1", "_~2"}},
      {"the same image twice", {"a.img", "a.img"}, {"A", "A~1"}},
      {"a control byte in the name", {"a\x1b[2J.img"}, {"A__2J~1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(make_file_labels(c.files), c.labels) << c.what;
}

TEST(FileLabels, ManyAlikeTakeTheNextTailsAndTheLabelStaysWithinEleven) {
  Names files;
  for (int i = 0; i < 120; ++i) files.push_back("Rescue Disk " + std::to_string(i) + ".iso");
  Names labels = make_file_labels(files);
  // The names sort as given, so their tails come in list order.
  EXPECT_EQ(labels[0], "RESCUEDIS~1");
  EXPECT_EQ(labels[8], "RESCUEDIS~9");
  EXPECT_EQ(labels[9], "RESCUEDI~10");
  EXPECT_EQ(labels[99], "RESCUED~100");
  for (const std::string& l : labels) EXPECT_LE(l.size(), 11u) << l;
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(std::adjacent_find(labels.begin(), labels.end()), labels.end());
  EXPECT_EQ(make_file_labels(files), make_file_labels(files)) << "the same on every run";
}

}  // namespace
}  // namespace disklore
