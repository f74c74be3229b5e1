// Saving and loading through the program's real file layer on a folder
// drive, so that what the save relies on (a new file is a file once
// created, a device is not, a rename over a file replaces it) is what the
// platform does.

#include <gtest/gtest.h>

#include "integration/folder_drive.h"
#include "storage/getkat.h"
#include "storage/putkat.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

TEST(PutkatOnAFolderDrive, SavesKeepTheOldFileAsBakAndLoadBack) {
  FolderDrive drive;
  TestPlatform t("<ret><ret><ret>", nullptr, &drive.files);
  t.make_tables();
  build_small(t.ctx);
  const std::string messages[3] = {
      "Written to disk\n",
      "Old file renamed DISKLORE.BAK\nWritten to disk\n",
      "Erasing old .BAK file\nOld file renamed DISKLORE.BAK\nWritten to disk\n",
  };
  std::string saved[3];
  for (int i = 0; i < 3; ++i) {
    t.ctx.db.disk(0).free = static_cast<uint32_t>(i);
    t.ctx.db.modified = true;
    t.console.clear_output();
    putkat(t.ctx);
    EXPECT_EQ(t.out(), "\nName of output file (default DISKLORE.DIR): \n" + messages[i])
        << "save " << i + 1;
    EXPECT_FALSE(t.ctx.db.modified) << i;
    std::optional<std::string> now = drive.host("DISKLORE.DIR");
    ASSERT_TRUE(now) << i;
    saved[i] = *now;
    if (i > 0) {
      EXPECT_EQ(drive.host("DISKLORE.BAK"), saved[i - 1]) << i;
    }
  }
  EXPECT_EQ(drive.names(), (std::vector<std::string>{"DISKLORE.BAK", "DISKLORE.DIR"}));

  TestPlatform loader("<ret>", nullptr, &drive.files);
  loader.make_tables();
  getkat(loader.ctx);
  EXPECT_EQ(compare_databases(loader.ctx.db, t.ctx.db), "");
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// A device's name names it whatever its extension, so NUL completed to
// NUL.DIR is the device and so is the temporary NUL.$$$: the save goes to
// the device and leaves no file behind.
TEST(PutkatOnAFolderDrive, ASaveToADeviceLeavesNoFile) {
  for (const char* typed : {"NUL", "NUL:", "B:\\CAT\\NUL", "CON"}) {
    FolderDrive drive;
    TestPlatform t(std::string(typed) + "<ret>", nullptr, &drive.files);
    t.make_tables();
    build_small(t.ctx);
    t.ctx.db.modified = true;
    putkat(t.ctx);
    EXPECT_EQ(t.out(), "\nName of output file (default DISKLORE.DIR): \x1b[K" + std::string(typed) +
                           "\nWritten to disk\n")
        << typed;
    EXPECT_FALSE(t.ctx.db.modified) << typed;
    EXPECT_TRUE(drive.names().empty()) << typed;
  }
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// G given a file that is no database (a typo, a text file) through the
// real file layer: the catalogue of 54 files in core stays whole, with its
// unsaved changes, after the warning and the usual message.
TEST(GetkatOnAFolderDrive, ATextFileLeavesTheCatalogueInCore) {
  FolderDrive drive;
  drive.folder.file("NOTES.TXT", "Dear diary,\nno database here.\n");
  TestPlatform t("yNOTES.TXT<ret>", nullptr, &drive.files);
  t.make_tables();
  build_catalogue(t.ctx, 54);
  t.ctx.db.modified = true;
  getkat(t.ctx);
  EXPECT_EQ(t.out(),
            "\aWarning: in core data has not been saved to disk\n\nLoad anyway (Y/N)? y\n"
            "\nName of input file (default DISKLORE.DIR): \x1b[KNOTES.TXT\n\n\nLoading..."
            "\a\nNOTES.TXT is not a DISKLORE database!\n");
  TestPlatform expected;
  expected.make_tables();
  build_catalogue(expected.ctx, 54);
  EXPECT_EQ(compare_databases(t.ctx.db, expected.ctx.db), "");
  EXPECT_TRUE(t.ctx.db.modified);
  EXPECT_EQ(drive.host("NOTES.TXT"), "Dear diary,\nno database here.\n");
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// The checksums file beside the catalogue on a real folder: written with
// it, moved to the backup's with it, and read back by G.
TEST(PutkatOnAFolderDrive, TheChecksumsFileGoesWithTheCatalogue) {
  FolderDrive drive;
  TestPlatform t("<ret><ret>", nullptr, &drive.files);
  t.make_tables();
  build_small(t.ctx);
  Sums s;
  ASSERT_TRUE(parse_sum_hex("cbf43926", SumKind::kCrc32, &s));
  t.ctx.db.sums.set_file(t.ctx.db.file(1), s);
  t.ctx.db.modified = true;
  putkat(t.ctx);
  putkat(t.ctx);
  EXPECT_EQ(drive.names(), (std::vector<std::string>{"DISKLORE.BAK", "DISKLORE.BAK.SUM",
                                                     "DISKLORE.DIR", "DISKLORE.DIR.SUM"}));
  EXPECT_EQ(drive.host("DISKLORE.DIR.SUM"), drive.host("DISKLORE.BAK.SUM"));
  TestPlatform loader("<ret>", nullptr, &drive.files);
  loader.make_tables();
  getkat(loader.ctx);
  ASSERT_EQ(loader.ctx.db.nf, 2);
  const Sums* got = loader.ctx.db.sums.file(loader.ctx.db.file(1));
  ASSERT_NE(got, nullptr) << loader.out();
  EXPECT_EQ(got->crc32, 0xcbf43926u);
  EXPECT_EQ(loader.ctx.db.sums.file(loader.ctx.db.file(0)), nullptr);
}

}  // namespace
}  // namespace disklore::test
