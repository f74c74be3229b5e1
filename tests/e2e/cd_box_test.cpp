// One CD-ROM in every form a collector keeps a disc in, side by side in one
// box (tests/e2e/cd_box.sh): the ISO, a CUE sheet with one BIN a track,
// that set in a ZIP and in a 7z, CloneCD, Alcohol, Nero, a BIN alone, and
// the ISO by xz, bzip2, gzip and 7z, and CHD images made from the sheet
// and from the ISO. Labelled by file name, SPACE alone
// catalogues each disc once (a sheet's BINs, IMG, SUB and MDF are parts
// of its disc, not images of the list), every one with the plain ISO's
// files, sizes, dates, free space and total, through W and the export.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness/box.h"
#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

TEST(CdBox, OneDiscInEveryFormIsCataloguedOnceFromEach) {
  Folder f;
  ASSERT_TRUE(make_box(f, "cd_box.sh"));
  const std::vector<std::string> disks = {"01-ISO", "02-CUE", "03-ZIPSET", "04-7ZSET", "05-CCD",
                                          "06-MDS", "07-NRG", "08-BIN",    "09-XZ",    "10-BZ2",
                                          "11-GZ",  "12-7Z",  "13-CHD",    "14-ISOCHD"};

  Session s(box_session(f));
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  EXPECT_EQ(s.title(), "A: 01-iso.iso  image 1 of 14");
  ASSERT_NO_FATAL_FAILURE(read_box(s, disks, "A: empty  all 14 images read"));

  // PF9 puts in the image that holds the file, a set in a 7z among them.
  const Screen& screen = s.screen();
  s.send_keys("C");
  ASSERT_TRUE(s.expect("ENTER to abort:")) << s.output();
  s.send_keys("0<ret>");
  ASSERT_TRUE(s.wait_screen("NOTES.TXT")) << screen.text();
  // Four files a disk: the fourth disk's README.TXT is the 14th.
  for (int k = 0; k < 13; ++k) s.send_keys("<f4>");
  ASSERT_TRUE(s.wait_screen("Disk id: 04-7ZSET")) << screen.text();
  ASSERT_TRUE(s.wait_screen("File name: README.TXT")) << screen.text();
  s.send_keys("<f9>");
  ASSERT_TRUE(s.wait_screen("read me")) << screen.text();
  EXPECT_EQ(s.title(), "A: 04-7zset.7z  put in for the viewer  image 4 of 14");
  s.send_keys("<f10>");
  ASSERT_TRUE(s.wait_screen("PF9 - view file")) << screen.text();
  s.send_keys("<f10>");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  ASSERT_NO_FATAL_FAILURE(save_and_quit(s));

  // Every form as the plain ISO: what the first disk holds, each disk.
  const auto files = export_by_disk(f.dir, "--files");
  const auto records = export_by_disk(f.dir, "--disks");
  ASSERT_EQ(files.count("01-ISO"), 1u);
  ASSERT_EQ(files.at("01-ISO").size(), 4u) << "README.TXT, NOTES.TXT, NOISE.BIN, EMPTY.TXT";
  std::map<std::string, std::vector<std::string>> want_files, want_disks;
  for (const std::string& name : disks) {
    want_files[name] = files.at("01-ISO");
    want_disks[name] = records.at("01-ISO");
  }
  EXPECT_EQ(files, want_files);
  EXPECT_EQ(records, want_disks);
}

}  // namespace
}  // namespace disklore::e2e
