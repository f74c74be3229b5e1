// Adding real FAT diskette images (made by mkfs.fat and mtools) through the
// drive layer, as the program does with a swap list in A:.

#include <gtest/gtest.h>

#include <unistd.h>

#include <system_error>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "integration/real_drives.h"
#include "platform/host/fat/fat_source.h"
#include "shell/diskcmds.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

namespace fs = std::filesystem;

// A copy of a fixture image that a test may write on, in a folder of its
// own that goes with the test, whatever the test's outcome.
class ScratchCopy {
 public:
  explicit ScratchCopy(const char* name)
      : dir_(fs::temp_directory_path() / ("disklore-index-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    path_ = (dir_ / name).string();
    fs::copy_file(fixture(name), path_, fs::copy_options::overwrite_existing);
  }
  ~ScratchCopy() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  ScratchCopy(const ScratchCopy&) = delete;
  ScratchCopy& operator=(const ScratchCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
};

TEST(FatAdd, AddsAndReaddsARealDiskette) {
  RealDrives real({fixture("idx_work.img"), fixture("idx_work2.img")});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.ctx.today = Today{3, 2, 2025};
  t.console.feed("<space>x");
  diskadd(t.ctx);
  EXPECT_EQ(t.out(),
            "\nHit SPACE bar to read next disk, any other key if done: "
            "\nVolume name: WORK       \n"
            "\nHit SPACE bar to read next disk, any other key if done: ");
  Database& db = t.ctx.db;
  ASSERT_EQ(db.nv, 1);
  // The hidden file is left out, the read-only one recorded; a directory's
  // files before its subdirectories, depth first.
  EXPECT_EQ(files_by_disk(db),
            (std::vector<std::string>{"0:Root:LETTER.TXT", "0:Root:README", "0:Root:KEEP.TXT",
                                      "0:\\GAMES:PAC.EXE", "0:\\GAMES\\OLD:PONG.EXE",
                                      "0:\\DOS:COMMAND.COM"}));
  const DiskRec& d = db.disk(0);
  EXPECT_EQ(d.nfiles, 6);
  EXPECT_EQ(d.nsubdirs, 3);
  EXPECT_EQ(d.bootable, 'Y') << "COMMAND.COM in \\DOS";
  EXPECT_EQ(d.total, 362496u) << "708 clusters of 512 bytes";
  EXPECT_GT(d.free, 300000u);
  EXPECT_LT(d.free, d.total);
  EXPECT_EQ(db.file(0).size, 1200);
  EXPECT_EQ(db.file(0).date, pack_date(2025, 2, 3));
  EXPECT_EQ(db.file(0).time, 10 * 2048 + 2 * 32);

  for (uint16_t f = 0; f < db.nf; ++f) db.file(f).comment = make_text(t.core, "noted");
  // The diskette changes (the next image of the swap list) and is read again.
  ASSERT_TRUE(real.table.insert_next('A'));
  t.console.clear_output();
  t.console.feed("<space>yx");
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("Volume WORK        replaced\n"), std::string::npos) << t.out();
  ASSERT_EQ(db.nv, 1);
  EXPECT_EQ(files_by_disk(db),
            (std::vector<std::string>{"0:Root:NEW.TXT", "0:Root:KEEP.TXT", "0:\\GAMES:PAC.EXE",
                                      "0:\\GAMES:LETTER.TXT", "0:\\GAMES\\OLD:PONG.EXE",
                                      "0:\\DOS:COMMAND.COM"}));
  // Comments stay with the files whose name, extension and path still match.
  const bool noted[] = {false, true, true, false, true, true};
  for (uint16_t f = 0; f < db.nf; ++f)
    EXPECT_EQ(static_cast<bool>(db.file(f).comment), noted[f]) << files_by_disk(db)[f];
  std::string why;
  EXPECT_TRUE(check_invariants(db, &why)) << why;
}

TEST(FatAdd, AnEmptyDriveNeverTakesThePlaceOfADiskCatalogued) {
  RealDrives real({fixture("idx_work.img")});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>x");
  diskadd(t.ctx);
  const std::vector<std::string> work = files_by_disk(t.ctx.db);
  ASSERT_FALSE(work.empty());
  // The diskette taken out (its image gone): read as WORK again, the walk
  // finds no disk, and WORK keeps its files.
  std::vector<std::unique_ptr<DiskSource>> gone;
  gone.push_back(make_fat_source(fixture("no-such-image.img")));
  real.table.set('A', std::move(gone), false);
  t.console.clear_output();
  t.console.feed("<space>eWORK<ret>y");
  diskadd(t.ctx);
  EXPECT_NE(t.out().find("Volume WORK        not read in full, the old entry is kept"),
            std::string::npos)
      << t.out();
  EXPECT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(files_by_disk(t.ctx.db), work);
}

TEST(FatAdd, WritesALabelOntoAnUnlabelledImage) {
  const ScratchCopy copy("idx_blank.img");
  const std::string& image = copy.path();
  RealDrives real({image});
  TestPlatform t("", &real.drives);
  t.make_tables();
  t.console.feed("<space>ldata<ret>x");
  diskadd(t.ctx);
  ASSERT_EQ(t.ctx.db.nv, 1);
  EXPECT_EQ(t.ctx.db.disk(0).name11(), "DATA       ");
  EXPECT_NE(t.out().find("New volume label written\nVolume name: DATA       \n"), std::string::npos)
      << t.out();
  // Read back by an independent tool, then changed with L and read again.
  auto mlabel = [&image] {
    std::string cmd = "MTOOLS_SKIP_CHECK=1 mlabel -s -i '" + image + "' :: 2>&1";
    std::string text;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[256];
    while (p && fgets(buf, sizeof buf, p)) text += buf;
    if (p) pclose(p);
    return text;
  };
  EXPECT_NE(mlabel().find("Volume label is DATA"), std::string::npos) << mlabel();
  t.console.clear_output();
  t.console.feed("play<ret>");
  label_disk(t.ctx);
  EXPECT_EQ(t.out(),
            "\nVolume name: DATA       \nEnter desired volume name: \x1b[KPLAY\n"
            "Volume label changed\n");
  EXPECT_NE(mlabel().find("Volume label is PLAY"), std::string::npos) << mlabel();
  EXPECT_EQ(std::system(("fsck.fat -n '" + image + "' >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
}  // namespace disklore::test
