// A box of a dozen images catalogued in one pass: diskette images made by
// mkfs.fat and mtools and CD-ROM images made by genisoimage in one folder,
// a swap list that advances by itself, and SPACE pressed again and again.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/box.h"
#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

// box/01.img .. box/12.iso: diskettes DISK01.. with one file each, three CD
// images CD04, CD08 and CD12, and 06.img, which is no disk at all.
class Box {
 public:
  Box() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-box-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    const std::string box = dir + "/box";
    fs::create_directory(box);
    std::ofstream(dir + "/note.txt") << "catalogued\r\n";
    fs::create_directory(dir + "/cd");
    std::ofstream(dir + "/cd/README.TXT") << "on the disc\r\n";
    for (int i = 1; i <= 12; ++i) {
      char n[3];
      std::snprintf(n, sizeof n, "%02d", i);
      std::string cmd;
      if (i == 6) {
        std::ofstream(box + "/06.img") << std::string(100000, 'x');
        continue;
      }
      if (i % 4 == 0)
        cmd = "genisoimage -quiet -V CD" + std::string(n) + " -o '" + box + "/" + n + ".iso' '" +
              dir + "/cd'";
      else
        cmd = "mkfs.fat -C -n DISK" + std::string(n) + " '" + box + "/" + n +
              ".img' 360 >/dev/null && MTOOLS_SKIP_CHECK=1 mcopy -i '" + box + "/" + n + ".img' '" +
              dir + "/note.txt' ::/NOTE" + n + ".TXT";
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::ofstream(dir + "/DISKLORE.DRV") << "A: box/* advance\n";
  }
  ~Box() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};

TEST(Box, SpaceAgainAndAgainCataloguesAFolderOfDisketteAndCdImages) {
  Box box;
  ASSERT_FALSE(box.dir.empty());
  Session s({.dir = box.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  EXPECT_EQ(s.title(), "A: 01.img  image 1 of 12");
  s.send_keys("A");
  for (const char* name : {"DISK01", "DISK02", "DISK03", "CD04", "DISK05", "DISK07", "CD08",
                           "DISK09", "DISK10", "DISK11", "CD12"}) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect(std::string("Volume name: ") + name)) << s.output();
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  // After the last image the drive is empty and the title says so.
  EXPECT_EQ(s.title(), "A: empty  all 12 images read  not a disk: 06.img");
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("        11  disks"), std::string::npos) << s.before();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// Rescue media of one maker, all labelled ISOIMAGE: a diskette image
// (NOTE.TXT) and a CD-ROM image (README.TXT), in a box whose drive labels
// each image by its file name.
class SharedLabelBox {
 public:
  SharedLabelBox() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-shared-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    fs::create_directories(dir + "/box");
    fs::create_directories(dir + "/cd");
    std::ofstream(dir + "/note.txt") << "on the diskette\r\n";
    std::ofstream(dir + "/cd/README.TXT") << "on the disc\r\n";
    for (const std::string& cmd :
         {"mkfs.fat -C -n ISOIMAGE '" + dir + "/box/rescue-a.img' 360 >/dev/null",
          "MTOOLS_SKIP_CHECK=1 mcopy -i '" + dir + "/box/rescue-a.img' '" + dir +
              "/note.txt' ::/NOTE.TXT",
          "genisoimage -quiet -V ISOIMAGE -o '" + dir + "/box/rescue-b.iso' '" + dir + "/cd'"})
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    std::ofstream(dir + "/DISKLORE.DRV") << "A: box/* advance label=file\n";
  }
  ~SharedLabelBox() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};

TEST(Box, ImagesSharingALabelAreCataloguedInOnePassAndViewedFromTheirOwnImage) {
  SharedLabelBox box;
  ASSERT_FALSE(box.dir.empty());
  Session s({.dir = box.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  EXPECT_EQ(s.title(), "A: rescue-a.img  image 1 of 2");
  s.send_keys("A");
  for (const char* name : {"RESCUE-A", "RESCUE-B"}) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect(std::string("Volume name: ") + name)) << s.output();
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  EXPECT_EQ(s.before().find("replace it"), std::string::npos) << s.before();
  EXPECT_EQ(s.title(), "A: empty  all 2 images read");
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

  // PF9 finds each file's own image, though the drive is empty or holds
  // the other.
  const Screen& screen = s.screen();
  s.send_keys("C");
  ASSERT_TRUE(s.expect("ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.wait_screen("NOTE.TXT")) << screen.text();
  s.send_keys("<f9>");
  ASSERT_TRUE(s.wait_screen("on the diskette")) << screen.text();
  EXPECT_EQ(s.title(), "A: rescue-a.img  put in for the viewer  image 1 of 2");
  s.send_keys("<f10>");
  ASSERT_TRUE(s.wait_screen("PF9 - view file")) << screen.text();
  s.send_keys("<f4>");
  ASSERT_TRUE(s.wait_screen("README.TXT")) << screen.text();
  s.send_keys("<f9>");
  ASSERT_TRUE(s.wait_screen("on the disc")) << screen.text();
  EXPECT_EQ(s.title(), "A: rescue-b.iso  put in for the viewer  image 2 of 2");
  s.send_keys("<f10>");
  ASSERT_TRUE(s.wait_screen("PF9 - view file")) << screen.text();
  s.send_keys("<f10>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

  // The label is the file's: L cannot change it.
  s.send_keys("L");
  ASSERT_TRUE(s.expect("Enter desired volume name: ")) << s.output();
  s.send_keys("OTHER<ret>");
  ASSERT_TRUE(s.expect("Unable to change volume name")) << s.output();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

// One 1.44 MB diskette in each container the program reads, side by side in
// one box (tests/e2e/container_box.sh), labelled by file name: SPACE alone
// catalogues them into seventeen disks with the same files, sizes, dates,
// free space and totals.
TEST(Box, OneDisketteInEveryContainerIsCataloguedTheSameFromEach) {
  Folder f;
  ASSERT_TRUE(make_box(f, "container_box.sh"));
  const std::vector<std::string> disks = {
      "01-RAW",    "02-IMD",    "03-TD0",    "04-CQM",    "05-GZIPIM~1", "06-ZIP",
      "07-VHDFIX", "08-VHDDYN", "09-SPARSE", "10-STREAM", "11-VDI",      "12-QCOW2",
      "13-QCOW2C", "14-XZ",     "15-BZIP2",  "16-7Z",     "17-IMD7Z"};

  Session s(box_session(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  ASSERT_NO_FATAL_FAILURE(read_box(s, disks, "A: empty  all 17 images read"));
  ASSERT_NO_FATAL_FAILURE(save_and_quit(s));

  // What mdir shows of the diskette, and its free space and size.
  const std::vector<std::string> files = {
      R"(,"path":"\\","name":"README","ext":"TXT","size":9,"date":"2023-05-01","time":"08:01:00",)"
      R"("category":null,"comment":null,"crc32":null,"md5":null,"sha1":null})"
      "\n",
      R"(,"path":"\\","name":"BIG","ext":"DAT","size":228894,"date":"2023-05-01",)"
      R"("time":"08:02:30","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null})"
      "\n",
      R"(,"path":"\\DOCS","name":"NOISE","ext":"BIN","size":70000,"date":"2023-05-02",)"
      R"("time":"09:10:12","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null})"
      "\n",
      R"(,"path":"\\DOCS","name":"LETTER","ext":"DOC","size":38,"date":"2023-05-03",)"
      R"("time":"17:45:58","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null})"
      "\n",
      R"(,"path":"\\DOCS\\OLD","name":"EMPTY","ext":"TXT","size":0,"date":"2023-05-04",)"
      R"("time":"23:59:58","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null})"
      "\n"};
  const std::vector<std::string> disk = {
      R"(,"free":1156096,"total":1457664,"files":5,"subdirectories":2,"indexed":"2026-12-22",)"
      R"("bootable":false,"image":null,"image_size":null,"image_crc32":null,"image_md5":null,"image_sha1":null})"
      "\n"};
  std::map<std::string, std::vector<std::string>> want_files, want_disks;
  for (const std::string& name : disks) {
    want_files[name] = files;
    want_disks[name] = disk;
  }
  EXPECT_EQ(export_by_disk(f.dir, "--files"), want_files);
  EXPECT_EQ(export_by_disk(f.dir, "--disks"), want_disks);
}

}  // namespace
}  // namespace disklore::e2e
