// Which backups --duplicates leaves out: NAME.BAK beside a catalogue of the
// same folder and name that was read.

#include "find/find_backups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace disklore::test {
namespace {

TEST(FindBackups, ABackupBesideItsOwnCatalogueIsLeftOut) {
  const struct {
    std::vector<std::string> paths;
    std::vector<bool> read, left_out;
  } cases[] = {
      {{"a/WORK.BAK", "a/WORK.DIR"}, {true, true}, {true, false}},
      {{"WORK.DIR", "WORK.BAK"}, {true, true}, {false, true}},      // no folder, either order
      {{"a/work.bak", "a/WORK.Dir"}, {true, true}, {true, false}},  // in any case
      {{"a/WORK.BAK", "a/WORK"}, {true, true}, {true, false}},      // a catalogue without extension
      {{"a/WORK.BAK", "b/WORK.DIR"}, {true, true}, {false, false}},  // another folder
      {{"a/WORK.BAK", "a/WORKS.DIR"}, {true, true}, {false, false}},
      {{"a/WORK.BAK", "a/WORK.TXT"}, {true, false}, {false, false}},  // beside no catalogue
      {{"a/WORK.BAK", "a/WORK.BAK"}, {true, true}, {false, false}},   // a backup is none
      {{"a.b/X.BAK", "a.b/X.CAT", "a.b/X.DIR"}, {true, true, true}, {true, false, false}},
      {{"a/.BAK", "a/"}, {true, true}, {true, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(backups_beside_catalogues(c.paths, c.read), c.left_out)
        << c.paths[0] << " " << c.paths[1];
}

}  // namespace
}  // namespace disklore::test
