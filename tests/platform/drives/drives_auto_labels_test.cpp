// The labels of a swap list with "label=auto": each image its own, or the
// one made from its file name when it has none or an earlier image of the
// same pass answered with the same; decided as each image is read, with
// nothing opened at start-up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/folder_fixture.h"
#include "platform/host/drives/auto_labels.h"
#include "platform/host/drives/host_drives.h"
#include "platform/host/drives/image_source.h"
#include "support/scripted_console.h"
#include "support/test_platform.h"

namespace disklore {
namespace {

using Labels = std::vector<std::optional<std::string>>;

TEST(AutoLabels, TheDisksOwnUnlessNoneOrTakenEarlierInThePass) {
  AutoLabels a({"1-WORK     ", "2-BLANK    ", "3-WORK     ", "4-GAMES    "});
  EXPECT_EQ(a.answer(0, "WORK       "), "WORK       ");
  EXPECT_EQ(a.answer(1, std::nullopt), "2-BLANK    ");
  EXPECT_EQ(a.answer(2, "WORK       "), "3-WORK     ") << "WORK taken by the first";
  EXPECT_EQ(a.answer(3, "GAMES      "), "GAMES      ");
  EXPECT_EQ(a.answer(0, "WORK       "), "WORK       ") << "only earlier images count";
  // A label made from a file name, once given, is taken as any other.
  EXPECT_EQ(a.answer(3, "2-BLANK    "), "4-GAMES    ");
  // The first no disk now: WORK is free for the third.
  a.forget(0);
  EXPECT_EQ(a.answer(2, "WORK       "), "WORK       ");
  // A new pass forgets what the last one gave.
  a.answer(0, "GAMES      ");
  EXPECT_EQ(a.answer(3, "GAMES      "), "4-GAMES    ");
  a.new_pass();
  EXPECT_EQ(a.answer(3, "GAMES      "), "GAMES      ");
}

// A box of diskette images made by mformat and mlabel: two labelled WORK,
// one without a label, one labelled GAMES, and a file that is no disk.
struct AutoBox : ::testing::Test {
  AutoBox() {
    f.dir("box");
    const std::string box = f.at("box");
    const struct {
      const char* file;
      const char* label;
    } images[] = {{"1-work.img", "WORK"},
                  {"2-blank.img", nullptr},
                  {"3-work.img", "WORK"},
                  {"4-games.img", "GAMES"}};
    for (const auto& i : images) {
      const std::string img = box + "/" + i.file;
      std::string cmd = "MTOOLS_SKIP_CHECK=1 mformat -C -f 360 -i '" + img + "' ::";
      if (i.label) cmd += " && MTOOLS_SKIP_CHECK=1 mlabel -i '" + img + "' ::" + i.label;
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
    }
    f.file("box/5-notes.txt", "no disk here\n");
  }
  std::unique_ptr<HostDrives> build(const std::string& map) {
    HostDrives::Setup s;
    s.map_text = map;
    s.home = f.at("box");
    s.cwd = f.path();
    s.open_image = [this](const std::string& path) {
      opened.push_back(path);
      return make_image_source(path);
    };
    return HostDrives::build(s, clock, console);
  }
  // The label of each image of A: in turn, as an advancing list reads them.
  Labels one_pass(HostDrives& h) {
    Labels out;
    for (int i = 0; i < 5; ++i) {
      out.push_back(h.drives().read_label('A'));
      h.drives().disk_done('A');
    }
    return out;
  }
  std::string mlabel(const std::string& file) const {
    const std::string cmd = "MTOOLS_SKIP_CHECK=1 mlabel -s -i '" + f.at("box/" + file) + "' ::";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[128];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }

  test::ScratchFolder f;
  test::FixedClock clock;
  test::FakeBreak breaks;
  test::ScriptedConsole console{breaks};
  std::vector<std::string> opened;
};

TEST_F(AutoBox, EachImageAnswersItsOwnLabelElseItsFileNamesTheSameOnEveryPass) {
  std::unique_ptr<HostDrives> h = build("A: box/*.img box/*.txt advance label=auto\n");
  ASSERT_TRUE(h->diagnostics().empty()) << h->diagnostics()[0];
  EXPECT_TRUE(opened.empty()) << "nothing is opened at start-up";
  // The file that is no disk is passed over after GAMES.
  const Labels pass = {"WORK       ", "2-BLANK    ", "3-WORK     ", "GAMES      ", std::nullopt};
  EXPECT_EQ(h->drives().read_label('A'), pass[0]);
  EXPECT_EQ(opened.size(), 1u) << "only the image in the drive is opened";
  Labels first = {pass[0]};
  h->drives().disk_done('A');
  for (int i = 1; i < 4; ++i) {
    first.push_back(h->drives().read_label('A'));
    h->drives().disk_done('A');
  }
  first.push_back(h->drives().read_label('A'));
  EXPECT_EQ(first, pass);
  // The box read again from its first image: the same labels in order.
  ASSERT_TRUE(h->insert_next('A'));
  EXPECT_EQ(one_pass(*h), pass);
}

TEST_F(AutoBox, OnlyTheLabelsOfThisPassCount) {
  std::unique_ptr<HostDrives> h = build("A: box/*.img advance label=auto\n");
  one_pass(*h);
  // Read again, its first image now no disk and passed over unread: the
  // second WORK is the only one of this pass.
  ASSERT_TRUE(h->insert_next('A'));
  f.file("box/1-work.img", "no disk now\n");
  h->drives().disk_done('A');
  Labels rest;
  for (int i = 0; i < 3; ++i) {
    rest.push_back(h->drives().read_label('A'));
    h->drives().disk_done('A');
  }
  EXPECT_EQ(rest, (Labels{"2-BLANK    ", "WORK       ", "GAMES      "}));
}

TEST_F(AutoBox, ALabelWrittenGoesOnTheDiskItself) {
  std::unique_ptr<HostDrives> h =
      build("A: box/1-work.img box/2-blank.img box/3-work.img label=auto\n");
  ASSERT_EQ(h->drives().read_label('A'), "WORK       ");
  ASSERT_TRUE(h->insert_next('A'));
  // The image without a label answers with its file's; L gives it one.
  ASSERT_EQ(h->drives().read_label('A'), "2-BLANK    ");
  EXPECT_TRUE(h->drives().rename_label('A', "2-BLANK    ", "SPARE      "));
  EXPECT_EQ(h->drives().read_label('A'), "SPARE      ");
  EXPECT_NE(mlabel("2-blank.img").find("SPARE"), std::string::npos) << mlabel("2-blank.img");
  // The second WORK answers with its file's; L renames its own label.
  ASSERT_TRUE(h->insert_next('A'));
  ASSERT_EQ(h->drives().read_label('A'), "3-WORK     ");
  EXPECT_TRUE(h->drives().rename_label('A', "3-WORK     ", "WORK2      "));
  EXPECT_EQ(h->drives().read_label('A'), "WORK2      ");
  EXPECT_NE(mlabel("3-work.img").find("WORK2"), std::string::npos) << mlabel("3-work.img");
}

// The drive map's "follow" is told to the program drive by drive.
TEST_F(AutoBox, FollowIsReportedForItsDriveAlone) {
  std::unique_ptr<HostDrives> h = build("A: ~/*.img follow\nB: ~/*.img\n");
  EXPECT_TRUE(h->drives().follows_moves('A'));
  EXPECT_FALSE(h->drives().follows_moves('B'));
  EXPECT_FALSE(h->drives().follows_moves('C'));
}

}  // namespace
}  // namespace disklore
