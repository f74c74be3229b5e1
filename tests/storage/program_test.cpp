// Whole runs of the program over in-memory drives and files: the catalogue
// and the configuration last from one run to the next.

#include <gtest/gtest.h>

#include "shell/program.h"
#include "support/fake_drives.h"
#include "support/memory_files.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// No instructions; no changes to the configuration and no saving it.
const std::string kStart = "nNN";

// The whole run happens inside the constructor, so once a ProgramRun exists the program has ended
// and only its output and final state are left to check. The drives are new for each run; files
// belongs to the test and carries data from one run to the next.
struct ProgramRun {
  ProgramRun(std::string_view keys, MemoryFiles& files) : t(keys, &drives, &files) {
    FakeDisk d = FakeDisk::labelled("WORK");
    d.file("\\LETTER.TXT", 1200).file("\\README", 300).file("\\GAMES\\PAC.EXE", 40000);
    drives.insert('A', d);
    EXPECT_EQ(run_program(t.ctx), 0);
  }
  // Declared before t, which is given its address, so that it outlives t.
  FakeDrives drives;
  TestPlatform t;
};

TEST(Program, CatalogueSurvivesBetweenRuns) {
  MemoryFiles files;
  ProgramRun first(kStart + "A<space>xW<ret>Qy", files);
  EXPECT_NE(first.t.out().find("Written to disk\n"), std::string::npos);
  EXPECT_EQ(first.t.out().find("Warning: in core data has not been saved"), std::string::npos);
  ASSERT_TRUE(files.has("DISKLORE.DIR"));

  // The count of two subdirectories is the root, which has an entry of its own, and \GAMES.
  ProgramRun second(kStart + "G<ret>DQy", files);
  const std::string stats =
      "\n         3  files          (3000 max)\n"
      "         2  subdirectories (600 max)\n"
      "         1  disks          (300 max)\n";
  EXPECT_NE(second.t.out().find("\nLoading...\n"), std::string::npos) << second.t.out();
  EXPECT_NE(second.t.out().find(stats), std::string::npos) << second.t.out();
  EXPECT_EQ(second.t.ctx.db.disk(0).name11(), "WORK       ");
}

TEST(Program, SavedConfigurationIsShownAtTheNextStart) {
  MemoryFiles files;
  // After O: Y to changes, N to reading a file, drive a, 4000 files, ENTER for the other limits,
  // unchanged answers, N to more changes, Y to saving, ENTER for the default name.
  ProgramRun first(kStart + "OYNa4000<ret><ret><ret>Y<ret><ret>YNNNNNY<ret>Qy", files);
  ASSERT_TRUE(files.has("DISKLORE.CNF"));
  EXPECT_EQ(first.t.ctx.db.filetab.size(), 4000u);

  ProgramRun second("nNNQy", files);
  EXPECT_EQ(second.t.out().find("Configuration file DISKLORE.CNF not found"), std::string::npos);
  EXPECT_NE(second.t.out().find("   Limit of  4000 files\n"), std::string::npos);
  EXPECT_EQ(second.t.ctx.db.filetab.size(), 4000u);
}

}  // namespace
}  // namespace disklore::test
