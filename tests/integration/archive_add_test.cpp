// Adding a diskette whose archives are read as folders (the drive map's
// word "archives"), through the real drive layer set up from a map: the
// members are catalogued as files of subdirectories named by the
// archives' paths, and a package's FILE_ID.DIZ becomes its comment.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "indexing/diskadd.h"
#include "integration/media_drives.h"
#include "integration/real_drives.h"
#include "platform/folder_fixture.h"
#include "platform/host/drives/host_drives.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

struct ArchiveAdd : ::testing::Test {
  std::unique_ptr<HostDrives> drives(const std::string& map) {
    return folder_drives(map, folder.path(), clock, console);
  }
  // Adds the disk in A: as the program does, the key presses given.
  std::string add(HostDrives& host) {
    t = std::make_unique<TestPlatform>("", &host.drives());
    t->make_tables();
    t->ctx.today = Today{3, 2, 2025};
    t->console.feed("<space>x");
    diskadd(t->ctx);
    return t->out();
  }
  std::string comment_of(const std::string& file) {
    const Database& db = t->ctx.db;
    const std::vector<std::string> all = files_by_disk(db);
    for (uint16_t f = 0; f < db.nf; ++f)
      if (all[f] == file) return db.file(f).comment ? db.file(f).comment->str() : "";
    return "(no such file)";
  }
  ScratchFolder folder;
  FixedClock clock;
  FakeBreak breaks;
  ScriptedConsole console{breaks};
  std::unique_ptr<TestPlatform> t;
};

TEST_F(ArchiveAdd, AFatDiskettesArchivesAreCataloguedAsSubdirectories) {
  std::unique_ptr<HostDrives> host =
      drives("A: " + fixture("archives/arcdisk.img") + " archives descriptions\n");
  ASSERT_TRUE(host->diagnostics().empty());
  const std::string out = add(*host);
  EXPECT_NE(out.find("Volume name: ARCHIVES"), std::string::npos) << out;
  // The broken archive is a plain file, and the disk was not read in full.
  EXPECT_NE(out.find("Directory A:\\GAMES not read in full\n"), std::string::npos) << out;
  const Database& db = t->ctx.db;
  EXPECT_EQ(files_by_disk(db), (std::vector<std::string>{
                                   "0:Root:TOOLS.TGZ",
                                   "0:\\GAMES:GAME.ZIP",
                                   "0:\\GAMES:GAME.ARJ",
                                   "0:\\GAMES:GAME.LZH",
                                   "0:\\GAMES:BROKEN.ZIP",
                                   "0:\\GAMES\\GAME.ZIP:README.TXT",
                                   "0:\\GAMES\\GAME.ZIP:FILE_ID.DIZ",
                                   "0:\\GAMES\\GAME.ZIP:MYLONG~1.TXT",
                                   "0:\\GAMES\\GAME.ZIP\\DATA:GAME.DAT",
                                   "0:\\GAMES\\GAME.ARJ:README.TXT",
                                   "0:\\GAMES\\GAME.ARJ:FILE_ID.DIZ",
                                   "0:\\GAMES\\GAME.ARJ\\DATA:GAME.DAT",
                                   "0:\\GAMES\\GAME.LZH:README.TXT",
                                   "0:\\GAMES\\GAME.LZH:FILE_ID.DIZ",
                                   "0:\\GAMES\\GAME.LZH\\DATA:GAME.DAT",
                                   "0:\\TOOLS.TGZ:README.TXT",
                                   "0:\\TOOLS.TGZ:FILE_ID.DIZ",
                                   "0:\\TOOLS.TGZ\\DATA:GAME.DAT",
                               }));
  const DiskRec& d = db.disk(0);
  EXPECT_EQ(d.nfiles, 18);
  // GAMES, each of the four archives, and the DATA folder of each.
  EXPECT_EQ(d.nsubdirs, 9);
  for (uint16_t f = 0; f < db.nf; ++f)
    if (files_by_disk(db)[f] == "0:\\GAMES\\GAME.ZIP\\DATA:GAME.DAT") {
      EXPECT_EQ(db.file(f).size, 3000);
      EXPECT_EQ(db.file(f).date, pack_date(1996, 1, 2));
      EXPECT_EQ(db.file(f).time, 3 * 2048 + 4 * 32 + 3);
    }
  const std::string diz = "Super Game 1.0 The best game of 1995";
  EXPECT_EQ(comment_of("0:\\GAMES:GAME.ZIP"), diz);
  EXPECT_EQ(comment_of("0:\\GAMES:GAME.ARJ"), diz);
  EXPECT_EQ(comment_of("0:Root:TOOLS.TGZ"), diz);
  EXPECT_EQ(comment_of("0:\\GAMES:GAME.LZH"), diz) << "stored (-lh0-): it would not shrink";
  EXPECT_EQ(comment_of("0:\\GAMES:BROKEN.ZIP"), "");
}

TEST_F(ArchiveAdd, WithoutTheWordTheDiskettesArchivesAreFilesOnly) {
  std::unique_ptr<HostDrives> host = drives("A: " + fixture("archives/arcdisk.img") + "\n");
  const std::string out = add(*host);
  EXPECT_EQ(out.find("not read in full"), std::string::npos) << out;
  EXPECT_EQ(
      files_by_disk(t->ctx.db),
      (std::vector<std::string>{"0:Root:TOOLS.TGZ", "0:\\GAMES:GAME.ZIP", "0:\\GAMES:GAME.ARJ",
                                "0:\\GAMES:GAME.LZH", "0:\\GAMES:BROKEN.ZIP"}));
  EXPECT_EQ(t->ctx.db.disk(0).nsubdirs, 1);
}

TEST_F(ArchiveAdd, AFolderDrivesArchives) {
  folder.dir("disk");
  std::filesystem::copy_file(fixture("archives/arc-7z"), folder.at("disk/Game Pack.7z"));
  std::filesystem::copy_file(fixture("archives/arc-nest.zip"), folder.at("disk/nest.zip"));
  std::unique_ptr<HostDrives> host = drives("A: disk label=PACKS archives\n");
  add(*host);
  EXPECT_EQ(files_by_disk(t->ctx.db), (std::vector<std::string>{
                                          "0:Root:GAMEPA~1.7Z",
                                          "0:Root:NEST.ZIP",
                                          "0:\\GAMEPA~1.7Z:FILE_ID.DIZ",
                                          "0:\\GAMEPA~1.7Z:README.TXT",
                                          "0:\\GAMEPA~1.7Z\\DATA:GAME.DAT",
                                          "0:\\NEST.ZIP:L2.ARJ",
                                          "0:\\NEST.ZIP:INNER.TXT",
                                          "0:\\NEST.ZIP\\L2.ARJ:L3.ZIP",
                                          "0:\\NEST.ZIP\\L2.ARJ\\L3.ZIP:L4.LZH",
                                          "0:\\NEST.ZIP\\L2.ARJ\\L3.ZIP\\L4.LZH:L5.ZIP",
                                      }));
  EXPECT_EQ(comment_of("0:Root:GAMEPA~1.7Z"), "") << "descriptions not asked for";
}

TEST_F(ArchiveAdd, AFolderOfPackagesDescribedAndFoundAsTheirArchiversFindThem) {
  folder.dir("disk");
  for (const char* name : {"GAME.ZIP", "OTHER.ZIP"})
    std::filesystem::copy_file(fixture("archives/arc-zip"), folder.at(std::string("disk/") + name));
  std::filesystem::copy_file(fixture("archives/names-utf8.zip"), folder.at("disk/NAMES.ZIP"));
  std::filesystem::copy_file(fixture("archives/rar4-sfx.exe"), folder.at("disk/SETUP.EXE"));
  std::filesystem::copy_file(fixture("archives/zip64-all.zip"), folder.at("disk/BIG.ZIP"));
  folder.file("disk/DESCRIPT.ION", "GAME.ZIP A game of skill\r\nSETUP.EXE The installer\r\n");
  std::unique_ptr<HostDrives> host = drives("A: disk label=PACKS archives descriptions\n");
  const std::string out = add(*host);
  EXPECT_EQ(out.find("not read in full"), std::string::npos) << out;
  const std::vector<std::string> files = files_by_disk(t->ctx.db);
  for (const char* want : {"0:\\NAMES.ZIP:______~1", "0:\\NAMES.ZIP:______~2",
                           "0:\\SETUP.EXE:README.TXT", "0:\\BIG.ZIP:README.TXT"})
    EXPECT_NE(std::find(files.begin(), files.end(), want), files.end()) << want;
  EXPECT_EQ(comment_of("0:Root:GAME.ZIP"), "A game of skill") << "the directory's file first";
  EXPECT_EQ(comment_of("0:Root:OTHER.ZIP"), "Super Game 1.0 The best game of 1995");
  EXPECT_EQ(comment_of("0:Root:SETUP.EXE"), "The installer");
}

}  // namespace
}  // namespace disklore::test
