// A CD and a hard disk, each plain and as CHD images (tests/e2e/chd_box.sh),
// side by side in one box labelled by file name: SPACE alone catalogues
// them, and each CHD's disk is its plain twin's through W and the export,
// file for file and in its free space and size.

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

// The records of the saved catalogue as disklore-export writes them (JSON
// Lines, `report` --files or --disks), keyed by disk, each without its
// disk's name.
std::map<std::string, std::vector<std::string>> exported(const std::string& dir,
                                                         const std::string& report) {
  std::map<std::string, std::vector<std::string>> out;
  const std::string cmd =
      "cd '" + dir + "' && '" + DISKLORE_EXPORT_BINARY + "' --json " + report + " DISKLORE.DIR";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) return out;
  const std::string key = report == "--disks" ? "{\"name\":\"" : "{\"disk\":\"";
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get())) {
    const std::string record(line);
    const size_t end = record.rfind(key, 0) == 0 ? record.find('"', key.size()) : 0;
    if (end == 0 || end == std::string::npos) {
      out["?"].push_back(record);
      continue;
    }
    out[record.substr(key.size(), end - key.size())].push_back(record.substr(end + 1));
  }
  return out;
}

TEST(ChdBox, EachChdIsCataloguedAsItsPlainTwin) {
  Folder f;
  ASSERT_FALSE(f.dir.empty());
  ASSERT_TRUE(f.sh("mkdir box && sh '" DISKLORE_SOURCE_DIR "/tests/e2e/chd_box.sh' box"));
  f.write("DISKLORE.DRV", "A: box/* advance label=file\n");
  const std::vector<std::string> disks = {"1-ISO", "2-CD", "3-RAW", "4-HD", "5-HD"};

  Session s({.env = {{"DISKLORE_TODAY", "2026-12-22"}}, .dir = f.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("A");
  for (const std::string& name : disks) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect("Volume name: " + name)) << s.output();
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  EXPECT_EQ(s.title(), "A: empty  all 5 images read");
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  save(s);
  ASSERT_TRUE(s.expect("Written to disk")) << s.output();
  quit(s);

  for (const char* report : {"--files", "--disks"}) {
    SCOPED_TRACE(report);
    auto by_disk = exported(f.dir, report);
    ASSERT_EQ(by_disk.size(), disks.size());
    EXPECT_FALSE(by_disk["1-ISO"].empty());
    EXPECT_FALSE(by_disk["4-HD"].empty());
    EXPECT_EQ(by_disk["2-CD"], by_disk["1-ISO"]);
    EXPECT_EQ(by_disk["3-RAW"], by_disk["1-ISO"]);
    EXPECT_EQ(by_disk["5-HD"], by_disk["4-HD"]);
  }
}

}  // namespace
}  // namespace disklore::e2e
