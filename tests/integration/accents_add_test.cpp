// A real diskette whose folder names hold code page 437 letters of 80h and
// above (an 8Ah among them, an LF with bit 7 set) added, saved with W and
// loaded with G: every path comes back byte for byte, so the diskette read
// again after the load is the same disk in the same folders, and its
// files keep their comments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "integration/real_drives.h"
#include "storage/getkat.h"
#include "storage/putkat.h"
#include "support/memory_files.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

TEST(AccentsAdd, FolderNamesOfHighBytesSurviveTheScanWAndG) {
  RealDrives real({fixture("idx_accents.img")});
  MemoryFiles files;
  TestPlatform t("", &real.drives, &files);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  const std::vector<std::string> scanned = {"0:\\CAF\x90:MENU.TXT",
                                            "0:\\\x80"
                                            "A\\\xA5\x9A:IN.TXT",
                                            "0:\\TR\x8AS:NOTE.TXT"};
  ASSERT_EQ(files_by_disk(t.ctx.db), scanned);
  for (uint16_t f = 0; f < t.ctx.db.nf; ++f) t.ctx.db.file(f).comment = make_text(t.core, "noted");

  t.console.clear_output();
  t.console.feed("<ret>");
  putkat(t.ctx);
  ASSERT_TRUE(t.out().ends_with("Written to disk\n")) << t.out();
  TestPlatform loader("<ret>", &real.drives, &files);
  loader.make_tables();
  getkat(loader.ctx);
  EXPECT_EQ(loader.out(), "\nName of input file (default DISKLORE.DIR): \n\n\nLoading...\n");
  EXPECT_EQ(files_by_disk(loader.ctx.db), scanned);
  EXPECT_EQ(compare_databases(loader.ctx.db, t.ctx.db), "");

  loader.console.clear_output();
  loader.console.feed("<space>yx");
  diskadd(loader.ctx);
  EXPECT_NE(loader.out().find("Volume ACCENTS     replaced\n"), std::string::npos) << loader.out();
  EXPECT_EQ(files_by_disk(loader.ctx.db), scanned);
  for (uint16_t f = 0; f < loader.ctx.db.nf; ++f)
    EXPECT_TRUE(loader.ctx.db.file(f).comment) << files_by_disk(loader.ctx.db)[f];
}

}  // namespace
}  // namespace disklore::test
