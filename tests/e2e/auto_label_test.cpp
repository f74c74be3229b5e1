// A box whose drive line says "label=auto", read twice in the same order:
// the disks keep their own labels where these tell them apart, the others
// are named by their files, and the second reading replaces each entry.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "harness/session.h"
#include "harness/steps.h"

namespace disklore::e2e {
namespace {

namespace fs = std::filesystem;

// box/1-work.img and box/3-work.img labelled WORK, box/2-blank.img without
// a label, made by mformat and mlabel.
class AutoLabelBox {
 public:
  AutoLabelBox() {
    std::string tmpl = (fs::temp_directory_path() / "disklore-auto-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    fs::create_directories(dir + "/box");
    std::ofstream(dir + "/note.txt") << "a note\r\n";
    for (const char* name : {"1-work", "2-blank", "3-work"}) {
      const std::string img = dir + "/box/" + name + ".img";
      std::string cmd = "export MTOOLS_SKIP_CHECK=1; mformat -C -f 360 -i '" + img +
                        "' :: && mcopy -i '" + img + "' '" + dir + "/note.txt' ::/NOTE.TXT";
      if (std::string(name).ends_with("work")) cmd += " && mlabel -i '" + img + "' ::WORK";
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    std::ofstream(dir + "/DISKLORE.DRV") << "A: box/* advance label=auto\n";
  }
  ~AutoLabelBox() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }
  std::string dir;
};

const char* const kLabels[] = {"WORK       ", "2-BLANK    ", "3-WORK     "};

TEST(AutoLabel, ABoxReadAgainInTheSameOrderReplacesEachOfItsDisks) {
  AutoLabelBox box;
  ASSERT_FALSE(box.dir.empty());
  Session s({.dir = box.dir});
  ASSERT_TRUE(start_to_menu(s)) << s.output();
  s.send_keys("A");
  for (const char* label : kLabels) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect(std::string("Volume name: ") + label)) << s.output();
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  EXPECT_EQ(s.before().find("replace it"), std::string::npos) << s.before();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();

  // F12 begins the list again: each disk is the one already catalogued.
  s.send_keys("<f12>A");
  for (const char* label : kLabels) {
    ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
    s.send_keys("<space>");
    ASSERT_TRUE(s.expect(std::string("Volume name: ") + label)) << s.output();
    ASSERT_TRUE(s.expect("already in the database, replace it (Y/N)? ")) << s.output();
    s.send_keys("y");
  }
  ASSERT_TRUE(s.expect("Hit SPACE bar to read next disk")) << s.output();
  EXPECT_EQ(s.before().find("not read in full"), std::string::npos) << s.before();
  s.send_keys("x");
  ASSERT_TRUE(s.expect(kMenuPrompt)) << s.output();
  s.send_keys("D");
  ASSERT_TRUE(s.expect("More than 64K bytes of core remaining.")) << s.output();
  EXPECT_NE(s.before().find("         3  disks"), std::string::npos) << s.before();
  s.send_keys("QY");
  EXPECT_EQ(s.wait_exit(), 0);
}

}  // namespace
}  // namespace disklore::e2e
