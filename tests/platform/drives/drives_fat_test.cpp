// The drives as main() sets them up, over FAT images made by mkfs.fat and
// mtools: the drive map read from the current directory or the user's
// configuration folder, swap lists, reading files from an image, labels.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/folder_fixture.h"
#include "platform/host/drives/host_drives.h"
#include "support/scripted_console.h"
#include "support/test_platform.h"

namespace disklore {
namespace {

using test::ScratchFolder;

std::string sh(const std::string& command) {
  std::string out;
  FILE* p = popen(("MTOOLS_SKIP_CHECK=1 LC_ALL=C " + command + " 2>&1").c_str(), "r");
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Runs in a scratch folder as the current directory, with the user's
// configuration folder inside it; both put back afterwards.
struct FatDrives : ::testing::Test {
  FatDrives() {
    char* cwd = getcwd(nullptr, 0);
    old_cwd = cwd;
    free(cwd);
    const char* x = std::getenv("XDG_CONFIG_HOME");
    if (x) old_xdg = x;
    f.dir("work");
    f.dir("config");
    f.dir("config/disklore");
    setenv("XDG_CONFIG_HOME", f.at("config").c_str(), 1);
    EXPECT_EQ(chdir(f.at("work").c_str()), 0);
    image("disk1.img", "DISK1", {{"README.TXT", "first\r\nsecond\r\n"}});
    image("disk2.img", "DISK2", {{"OTHER.DAT", "x"}});
  }
  ~FatDrives() override {
    EXPECT_EQ(chdir(old_cwd.c_str()), 0);
    if (old_xdg)
      setenv("XDG_CONFIG_HOME", old_xdg->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  void image(const std::string& name, const std::string& label,
             std::vector<std::pair<std::string, std::string>> files) {
    std::string img = f.at("work/" + name);
    sh("mkfs.fat -C -n " + label + " '" + img + "' 1440");
    for (auto& [dos, content] : files) {
      f.file("content", content);
      sh("mcopy -i '" + img + "' '" + f.at("content") + "' ::" + dos);
    }
  }
  std::vector<std::string> names(Drives& d, std::string_view spec) {
    std::vector<std::string> out;
    auto s = d.find_first(spec, 0x16);
    DirEntry e;
    while (s->next(e)) out.push_back(e.name);
    return out;
  }

  ScratchFolder f;
  std::string old_cwd;
  std::optional<std::string> old_xdg;
  test::FixedClock clock;
  test::FakeBreak breaks;
  test::ScriptedConsole console{breaks};
};

TEST_F(FatDrives, MapInTheCurrentDirectoryWithASwapList) {
  std::ofstream("DISKLORE.DRV")
      << "A: disk*.img   # both diskettes\nB: /nonexistent/stick.img\nGARBAGE\n";
  std::ofstream(f.at("config/disklore/drives")) << "A: ignored.img\n";
  std::unique_ptr<HostDrives> h = HostDrives::load(clock, console);
  EXPECT_EQ(h->diagnostics(),
            (std::vector<std::string>{"DISKLORE.DRV line 2: no such file or device "
                                      "/nonexistent/stick.img (an empty drive until it is there)",
                                      "DISKLORE.DRV line 3: expected a drive letter and colon (A: "
                                      "to Z:) or PRN:: GARBAGE"}));
  // The title names no image that is not there.
  EXPECT_EQ(h->title(), "A: disk1.img  B: empty");
  EXPECT_EQ(h->drives().read_label('A'), "DISK1      ");
  EXPECT_EQ(names(h->drives(), "A:\\*.*"), (std::vector<std::string>{"README.TXT"}));
  EXPECT_TRUE(h->insert_next());
  EXPECT_EQ(h->title(), "A: disk2.img  B: empty");
  EXPECT_EQ(h->drives().read_label('A'), "DISK2      ");
  EXPECT_EQ(names(h->drives(), "A:\\*.*"), (std::vector<std::string>{"OTHER.DAT"}));
  EXPECT_FALSE(h->drives().read_label('B'));  // a path that is not there: an empty drive
}

TEST_F(FatDrives, ImageFilesAreReadNeverWritten) {
  std::ofstream(f.at("config/disklore/drives")) << "A: " << f.at("work/disk1.img") << "\n";
  std::unique_ptr<HostDrives> h = HostDrives::load(clock, console);
  EXPECT_TRUE(h->diagnostics().empty());
  std::unique_ptr<Stream> s = h->files().open("A:\\readme.txt", OpenMode::kReadText);
  ASSERT_TRUE(s);
  char buf[64];
  size_t n = s->read(buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n), "first\nsecond\n");
  EXPECT_TRUE(h->files().exists("A:README.TXT"));
  EXPECT_FALSE(h->files().open("A:NEW.TXT", OpenMode::kWriteBinary));
  EXPECT_FALSE(h->files().remove("A:README.TXT"));
  EXPECT_EQ(sh("mdir -b -i disk1.img ::"), "::/README.TXT\n");
}

TEST_F(FatDrives, LabelWritesReachTheImage) {
  std::ofstream("DISKLORE.DRV") << "A: disk2.img\n";
  sh("mlabel -c -i disk2.img ::");
  std::unique_ptr<HostDrives> h = HostDrives::load(clock, console);
  EXPECT_FALSE(h->drives().read_label('A'));
  EXPECT_TRUE(h->drives().create_label('A', "DATA       "));
  EXPECT_EQ(h->drives().read_label('A'), "DATA       ");
  EXPECT_TRUE(h->drives().rename_label('A', "DATA       ", "PLAY       "));
  EXPECT_EQ(sh("mlabel -s -i disk2.img ::"), " Volume label is PLAY       \n");
  std::string fsck = sh("fsck.fat -n disk2.img");
  EXPECT_EQ(fsck.find("differences"), std::string::npos) << fsck;
}

TEST_F(FatDrives, WithoutAMapTheCurrentDirectoryIsC) {
  std::unique_ptr<HostDrives> h = HostDrives::load(clock, console);
  EXPECT_TRUE(h->diagnostics().empty());
  std::unique_ptr<Stream> s = h->files().open("DISKLORE.DIR", OpenMode::kWriteBinary);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->write("DISKLORE\n", 9), 9u);
  EXPECT_TRUE(s->close());
  std::ifstream in(f.at("work/DISKLORE.DIR"));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "DISKLORE");
  std::vector<std::string> c = names(h->drives(), "C:\\*.*");
  EXPECT_NE(std::find(c.begin(), c.end(), "DISK1.IMG"), c.end());
  EXPECT_NE(std::find(c.begin(), c.end(), "DISKLORE.DIR"), c.end());
}

}  // namespace
}  // namespace disklore
