// One CD-ROM in every form a collector keeps a disc in, side by side in one
// box (tests/e2e/cd_box.sh): the ISO, a CUE sheet with one BIN a track,
// that set in a ZIP and in a 7z, CloneCD, Alcohol, Nero, a BIN alone, and
// the ISO by xz, bzip2, gzip and 7z, and CHD images made from the sheet
// and from the ISO. Labelled by file name, SPACE alone
// catalogues each disc once (a sheet's BINs, IMG, SUB and MDF are parts
// of its disc, not images of the list), every one with the plain ISO's
// files, sizes, dates, free space and total, through W and the export.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

// The records of a saved catalogue as disklore-export writes them (JSON
// Lines), keyed by disk: each record with its disk's name left out.
std::map<std::string, std::vector<std::string>> export_by_disk(const std::string& dir,
                                                               const std::string& report) {
  std::map<std::string, std::vector<std::string>> out;
  const std::string cmd =
      "cd '" + dir + "' && '" + DISKLORE_EXPORT_BINARY + "' --json " + report + " DISKLORE.DIR";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  const std::string key = report == "--disks" ? "{\"name\":\"" : "{\"disk\":\"";
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string record(line);
    if (record.rfind(key, 0) != 0) {
      out["?"].push_back(record);
      continue;
    }
    const size_t end = record.find('"', key.size());
    out[record.substr(key.size(), end - key.size())].push_back(record.substr(end + 1));
  }
  return out;
}

TEST(CdBox, OneDiscInEveryFormIsCataloguedOnceFromEach) {
  Folder f;
  ASSERT_FALSE(f.dir.empty());
  ASSERT_TRUE(f.sh("mkdir box && sh '" DISKLORE_SOURCE_DIR "/tests/e2e/cd_box.sh' box"));
  f.write("DISKLORE.DRV", "A: box/* advance label=file\n");
  const std::vector<std::string> disks = {"01-ISO", "02-CUE", "03-ZIPSET", "04-7ZSET", "05-CCD",
                                          "06-MDS", "07-NRG", "08-BIN",    "09-XZ",    "10-BZ2",
                                          "11-GZ",  "12-7Z",  "13-CHD",    "14-ISOCHD"};

  Session s({.env = {{"DISKLORE_TODAY", "2026-12-22"}}, .dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  EXPECT_EQ(s.title(), "A: 01-iso.iso  image 1 of 14");
  s.send_keys("A");
  for (const std::string& name : disks) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect("Volume name: " + name)) << s.output();
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  EXPECT_EQ(s.title(), "A: empty  all 14 images read");
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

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
  save(s);
  ASSERT_TRUE(s.expect("Written to disk")) << s.output();
  quit(s);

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
