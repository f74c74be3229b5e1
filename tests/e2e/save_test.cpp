// W end to end where the new database file cannot be written whole: under
// a file size limit (ulimit -f) the save says so as for any write error,
// and nothing is lost: the catalogue stays in core, unsaved, the old
// database file stays as it was and no temporary file is left behind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/folder.h"
#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

TEST(Save, AFileSizeLimitIsAWriteErrorAndLosesNothing) {
  Folder f;
  ASSERT_TRUE(make_cat(f));
  ASSERT_TRUE(make_many(f));
  f.write("DISKLORE.DRV", "A: *.img\n");  // CAT, then MANY after one F12
  Session s({.env = {{"TZ", "UTC"}}, .dir = f.dir, .file_size_limit = 8192});
  ASSERT_TRUE(start_to_menu(s)) << s.output();

  // A small catalogue saves under the limit: the old file.
  add_disk(s, "CAT");
  save(s);
  ASSERT_TRUE(s.expect("Written to disk")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  const std::string old = f.read("DISKLORE.DIR");
  ASSERT_FALSE(old.empty());
  ASSERT_LT(old.size(), 8192u);

  // 1500 more files do not.
  add_disk(s, "MANY", 1);
  save(s);
  ASSERT_TRUE(s.expect("\aError writing file\n")) << s.output();
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  EXPECT_TRUE(s.running()) << "no death by SIGXFSZ";
  for (const char* step : {"Written to disk", "renamed", "Erasing"})
    EXPECT_EQ(s.before().find(step), std::string::npos) << s.before();

  EXPECT_EQ(f.read("DISKLORE.DIR"), old);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"DISKLORE.DIR", "DISKLORE.DRV", "cat.img",
                                                 "letter.doc", "many.img", "readme.txt", "src"}))
      << "no .BAK, no temporary file";

  std::string stats = statistics(s);
  EXPECT_NE(stats.find("      1502  files"), std::string::npos) << stats;
  EXPECT_NE(stats.find("         2  disks"), std::string::npos) << stats;
  s.send_keys("Q");
  ASSERT_TRUE(s.expect("Warning: in core data has not been saved to disk")) << s.output();
  ASSERT_TRUE(s.expect("Return to DOS (Y/N)? ")) << s.output();
  s.send_keys("Y");
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
}  // namespace disklore::e2e
