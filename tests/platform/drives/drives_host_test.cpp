#include "platform/host/drives/host_drives.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_fixture.h"
#include "support/scripted_console.h"
#include "support/test_platform.h"

namespace disklore {
namespace {

using test::ScratchFolder;

// Stands for a FAT image: its label is its file name, so a test sees which
// image is in the drive; a file that says "no disk" is none. Label writes
// succeed, as on a diskette.
class FakeImage : public DiskSource {
 public:
  explicit FakeImage(std::string path) : path_(std::move(path)) {}
  std::optional<std::string> label() override {
    std::string n = describe();
    n.resize(11, ' ');
    return n;
  }
  std::unique_ptr<DirSearch> list(std::string_view) override { return nullptr; }
  bool create_label(std::string_view, const DateTime&) override { return true; }
  bool rename_label(std::string_view, std::string_view, const DateTime&) override { return true; }
  std::optional<FreeSpace> free_space() override { return std::nullopt; }
  std::unique_ptr<Stream> open_read(std::string_view) override { return nullptr; }
  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  std::string describe() const override { return path_.substr(path_.find_last_of('/') + 1); }
  bool is_disk() override {
    std::ifstream in(path_);
    std::string first;
    std::getline(in, first);
    return first != "no disk";
  }

 private:
  std::string path_;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct HostDrivesTest : ::testing::Test {
  std::unique_ptr<HostDrives> build(const std::string& map, bool floppy = false) {
    HostDrives::Setup s;
    s.map_text = map;
    s.map_name = "DISKLORE.DRV";
    s.home = f.at("home");
    s.cwd = f.at("work");
    s.has_floppy = floppy;
    s.open_image = [this](const std::string& path) {
      opened.push_back(path);
      return std::make_unique<FakeImage>(path);
    };
    return HostDrives::build(s, clock, console);
  }
  bool write(Files& files, std::string_view name, std::string_view bytes) {
    std::unique_ptr<Stream> s = files.open(name, OpenMode::kWriteText);
    return s && s->write(bytes.data(), bytes.size()) == bytes.size() && s->close();
  }

  HostDrivesTest() {
    f.dir("home");
    f.dir("work");
    f.dir("home/floppies");
    for (const char* n : {"b.img", "a.img", "C.img"}) f.file(std::string("home/floppies/") + n);
    f.file("work/Game [1].img");
  }

  ScratchFolder f;
  test::FixedClock clock;
  test::FakeBreak breaks;
  test::ScriptedConsole console{breaks};
  std::vector<std::string> opened;
};

TEST_F(HostDrivesTest, WithoutAMapTheDefaults) {
  std::unique_ptr<HostDrives> h = build("");
  EXPECT_TRUE(h->diagnostics().empty());
  EXPECT_EQ(h->title(), "");
  // C: is the current directory; names without a drive go there.
  EXPECT_TRUE(write(h->files(), "DISKLORE.DIR", "db\n"));
  EXPECT_EQ(slurp(f.at("work/DISKLORE.DIR")), "db\r\n");
  EXPECT_EQ(h->drives().read_label('C'), "WORK       ");
  // The printer appends to PRN.TXT in the current directory.
  EXPECT_TRUE(write(h->files(), "PRN:", "listing\n"));
  EXPECT_EQ(slurp(f.at("work/PRN.TXT")), "listing\r\n");
  // No floppy drive, no A:.
  EXPECT_FALSE(h->drives().read_label('A'));
  EXPECT_TRUE(opened.empty());
}

TEST_F(HostDrivesTest, TheFloppyDriveIsADefaultWhenThereIsOne) {
  // /dev/fd0 may be missing here: the drive then answers as an empty one,
  // and the title says so.
  std::unique_ptr<HostDrives> h = build("", true);
  EXPECT_TRUE(h->diagnostics().empty()) << "a default is not the user's to mend";
  EXPECT_EQ(h->title(), std::filesystem::exists("/dev/fd0") ? "A: fd0" : "A: empty");
}

TEST_F(HostDrivesTest, AMissingImageIsToldOnceAndTheTitleSaysTheDriveIsEmpty) {
  std::unique_ptr<HostDrives> h =
      build("A: ~/floppies/a.img ~/floppies/gone.img\nB: ~/floppies/lost.img\n");
  EXPECT_EQ(h->diagnostics(), (std::vector<std::string>{
                                  "DISKLORE.DRV line 1: no such file or device " + f.at("home") +
                                      "/floppies/gone.img (an empty drive until it is there)",
                                  "DISKLORE.DRV line 2: no such file or device " + f.at("home") +
                                      "/floppies/lost.img (an empty drive until it is there)"}));
  EXPECT_EQ(h->title(), "A: a.img  B: empty");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: empty  B: empty");
  EXPECT_FALSE(h->drives().read_label('A'));
  EXPECT_FALSE(h->drives().read_label('B'));
  // An image put there later is in the drive.
  f.file("home/floppies/gone.img");
  EXPECT_EQ(h->title(), "A: gone.img  B: empty");
  EXPECT_EQ(h->drives().read_label('A'), "gone.img   ");
}

TEST_F(HostDrivesTest, SwapListByPatternInNameOrder) {
  std::unique_ptr<HostDrives> h = build("A: ~/floppies/*.img\n");
  EXPECT_TRUE(h->diagnostics().empty());
  EXPECT_EQ(h->title(), "A: C.img");
  EXPECT_EQ(h->drives().read_label('A'), "C.img      ");
  EXPECT_TRUE(h->insert_next());
  EXPECT_EQ(h->title(), "A: a.img");
  EXPECT_EQ(h->drives().read_label('A'), "a.img      ");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: b.img");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: C.img");
  EXPECT_EQ(opened,
            (std::vector<std::string>{f.at("home/floppies/C.img"), f.at("home/floppies/a.img")}));
}

TEST_F(HostDrivesTest, F12WithoutASwapListInTheIndexingDriveGoesToTheFirstDriveWithOne) {
  // A: holds one image, B: a list: the first drive with a list is B:.
  std::unique_ptr<HostDrives> h = build("A: ~/floppies/a.img\nB: ~/floppies/*.img\n");
  EXPECT_FALSE(h->insert_next('A'));
  EXPECT_FALSE(h->insert_next('C'));  // the folder drive
  EXPECT_TRUE(h->insert_next());
  EXPECT_EQ(h->title(), "A: a.img  B: a.img");
  EXPECT_TRUE(h->insert_next());
  EXPECT_EQ(h->title(), "A: a.img  B: b.img");
}

TEST_F(HostDrivesTest, ImagesLabelledByTheirFileNames) {
  f.file("home/floppies/C.iso");
  f.file("home/floppies/Long Name Of A Disc.iso");
  f.file("home/floppies/blank.img", "no disk\n");
  std::unique_ptr<HostDrives> h = build(
      "A: ~/floppies/C.img ~/floppies/C.iso ~/floppies/blank.img ~/floppies/gone.img "
      "~/floppies/\"Long Name Of A Disc.iso\" label=file\n"
      "B: ~/floppies/a.img\n");
  const std::vector<std::optional<std::string>> labels = {
      "C          ", "C~1        ", std::nullopt, std::nullopt, "LONGNAMEO~1"};
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(h->drives().read_label('A'), labels[i]) << i;
    // The label search of the A command finds it too.
    DirEntry e;
    EXPECT_EQ(h->drives().find_first("A:*.*", attr::kLabel)->next(e), labels[i].has_value()) << i;
    // A label that is the file's is not written: the drive refuses, as a
    // write-protected diskette does.
    EXPECT_FALSE(h->drives().create_label('A', "NEW        ")) << i;
    EXPECT_FALSE(h->drives().rename_label('A', labels[i].value_or("C          "), "NEW        "))
        << i;
    EXPECT_TRUE(h->insert_next('A'));
  }
  // The title names each image by its own file name, as ever.
  EXPECT_EQ(h->title(), "A: C.img  B: a.img");
  // Another drive keeps its images' own labels, and their writes.
  EXPECT_EQ(h->drives().read_label('B'), "a.img      ");
  EXPECT_TRUE(h->drives().create_label('B', "NEW        "));
}

TEST_F(HostDrivesTest, ControlBytesInImageNamesShowAsTheirGlyphs) {
  f.file("home/floppies/a\x1b]0;x\x07\x01.img");
  std::unique_ptr<HostDrives> h = build("A: ~/floppies/a?*.img\n");
  EXPECT_EQ(h->title(), "A: a\u2190]0;x\u2022\u263a.img");
  // A screen that takes bytes as ASCII sees a "?" for each.
  console.set_charset(ScreenCharset::kAscii);
  EXPECT_EQ(h->title(), "A: a?]0;x??.img");
}

TEST_F(HostDrivesTest, AnAdvancingListNamesTheImagesNotThereByName) {
  // A file named "empty" that is no disk is named as any other.
  f.file("home/floppies/empty", "no disk\n");
  std::unique_ptr<HostDrives> h = build(
      "A: ~/floppies/gone.img ~/floppies/a.img ~/floppies/lost.img ~/floppies/empty "
      "~/floppies/b.img advance\n");
  EXPECT_EQ(h->title(), "A: empty  image 1 of 5");
  h->drives().disk_done('A');  // nothing was there: skipped at the option question
  EXPECT_EQ(h->title(), "A: a.img  image 2 of 5  not there: gone.img");
  h->drives().disk_done('A');
  EXPECT_EQ(h->title(), "A: b.img  image 5 of 5  not a disk: empty  not there: gone.img lost.img");
  h->drives().disk_done('A');
  EXPECT_EQ(h->title(),
            "A: empty  all 5 images read  not a disk: empty  not there: gone.img lost.img");
}

TEST_F(HostDrivesTest, ListedSwapListRelativePathsAndLiteralBrackets) {
  std::unique_ptr<HostDrives> h =
      build("A: \"Game [1].img\" ../home/floppies/b.img\nB: ~/floppies/a.img\n");
  EXPECT_TRUE(h->diagnostics().empty());
  EXPECT_EQ(h->title(), "A: Game [1].img  B: a.img");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: b.img  B: a.img");
  EXPECT_FALSE(h->insert_next('B'));  // one image is no swap list
}

// A KryoFlux dump is one image: its stream files matched by a pattern are
// one disk of the swap list, named by their folder, and so is a folder of
// them (an image, named in the title, not a folder drive); a folder with
// any other file in it stays a folder drive.
TEST_F(HostDrivesTest, AKryofluxDumpIsOneImageOfASwapList) {
  const std::string head("\x0D\x04\x06\x00name=\0", 10);  // a stream's first block
  f.dir("home/dumps");
  for (const char* d : {"home/dumps/one", "home/dumps/two", "home/dumps/notes"}) f.dir(d);
  for (const char* n : {"track00.0.raw", "track00.1.raw", "track01.0.raw", "track01.1.raw"}) {
    f.file(std::string("home/dumps/one/") + n, head);
    f.file(std::string("home/dumps/two/") + n, head);
    f.file(std::string("home/dumps/notes/") + n, head);
  }
  f.file("home/dumps/notes/README.TXT", "about the dump");
  std::unique_ptr<HostDrives> h =
      build("A: ~/dumps/one/*.raw ~/dumps/two ~/floppies/a.img\nD: ~/dumps/notes\n");
  EXPECT_TRUE(h->diagnostics().empty());
  // Each dump goes by its folder's name.
  EXPECT_EQ(h->title(), "A: one");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: two");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: a.img");
  EXPECT_TRUE(h->insert_next('A'));
  EXPECT_EQ(h->title(), "A: one");
  // The folder with notes beside its stream files is a folder drive.
  EXPECT_EQ(h->drives().read_label('D'), "NOTES      ");
}

TEST_F(HostDrivesTest, FoldersLabelsPrinterCommandAndAnotherLoggedDrive) {
  f.dir("backup");
  f.dir("elsewhere");
  std::string printed = f.at("printed.txt");
  std::unique_ptr<HostDrives> h = build(
      "D: ../backup label=offsite\n"
      "C: ../elsewhere\n"
      "PRN: |cat >> '" +
      printed + "'\n");
  EXPECT_TRUE(h->diagnostics().empty());
  EXPECT_EQ(h->title(), "");  // folders are not named
  EXPECT_EQ(h->drives().read_label('D'), "OFFSITE    ");
  EXPECT_FALSE(h->drives().create_label('D', "NEW        "));
  EXPECT_TRUE(write(h->files(), "D:\\X.TXT", "x"));
  EXPECT_EQ(slurp(f.at("backup/X.TXT")), "x");
  EXPECT_TRUE(write(h->files(), "Y.TXT", "y"));
  EXPECT_EQ(slurp(f.at("elsewhere/Y.TXT")), "y");
  EXPECT_TRUE(write(h->files(), "PRN", "p\n"));
  EXPECT_EQ(slurp(printed), "p\r\n");
}

TEST_F(HostDrivesTest, ProblemsAreReportedAndTheRestApplies) {
  std::unique_ptr<HostDrives> h = build("A: ~/nothing/*.img\nGARBAGE\nB: ~/floppies/a.img\n", true);
  EXPECT_EQ(
      h->diagnostics(),
      (std::vector<std::string>{
          "DISKLORE.DRV line 1: nothing matches " + f.at("home") + "/nothing/*.img",
          "DISKLORE.DRV line 2: expected a drive letter and colon (A: to Z:) or PRN:: GARBAGE"}));
  // A: was named by the map, so it is empty rather than the floppy drive.
  EXPECT_FALSE(h->drives().read_label('A'));
  EXPECT_EQ(h->title(), "B: a.img");
  EXPECT_EQ(h->drives().read_label('B'), "a.img      ");
}

TEST_F(HostDrivesTest, NoticesComeInTheOrderOfTheLines) {
  std::unique_ptr<HostDrives> h = build(
      "A: ~/gone1.img\n"
      "HELLO\n"
      "B: ~/nothing/*.img\n"
      "A: ~/gone2.img\n"
      "C:\n");
  const std::string map = "DISKLORE.DRV line ";
  EXPECT_EQ(h->diagnostics(),
            (std::vector<std::string>{
                map + "2: expected a drive letter and colon (A: to Z:) or PRN:: HELLO",
                map + "3: nothing matches " + f.at("home") + "/nothing/*.img",
                map + "4: drive A: is given again; this line replaces line 1: A: ~/gone2.img",
                map + "4: no such file or device " + f.at("home") +
                    "/gone2.img (an empty drive until it is there)",
                map + "5: no source given for the drive: C:"}));
}

TEST_F(HostDrivesTest, ASourceThatAppearsLaterIsSeen) {
  std::unique_ptr<HostDrives> h = build("E: /nonexistent-disklore-mount\nF: ~/later\n");
  EXPECT_FALSE(h->drives().read_label('E'));
  EXPECT_FALSE(h->drives().read_label('F'));
  f.dir("home/later");
  EXPECT_EQ(h->drives().read_label('F'), "LATER      ");
}

// A printer command runs whatever the map says, so only a map of the user's
// own gives one: a DISKLORE.DRV that someone else owns or may change (left
// in a shared folder) keeps the printer on its default file.
TEST(HostDrivesLoad, APrinterCommandComesOnlyFromTheUsersOwnMap) {
  struct Case {
    const char* name;
    mode_t mode;
    uid_t owner;  // 0: the user running the test
    bool runs;
  };
  const Case cases[] = {
      {"the user's own", 0644, 0, true},
      {"writable by anyone", 0666, 0, false},
      {"another user's", 0644, 65534, false},
  };
  for (const Case& c : cases) {
    ScratchFolder f;
    f.file("DISKLORE.DRV", "PRN: |cat > ran\n");
    chmod(f.at("DISKLORE.DRV").c_str(), c.mode);
    if (c.owner != 0 && chown(f.at("DISKLORE.DRV").c_str(), c.owner, c.owner) != 0) {
      ADD_FAILURE() << c.name << ": cannot hand the map to another user (run as root)";
      continue;
    }
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(f.path().c_str()), 0);
    test::FixedClock clock;
    test::FakeBreak breaks;
    test::ScriptedConsole console{breaks};
    std::unique_ptr<HostDrives> h = HostDrives::load(clock, console);
    {
      std::unique_ptr<Stream> s = h->files().open("PRN:", OpenMode::kWriteText);
      ASSERT_TRUE(s) << c.name;
      EXPECT_EQ(s->write("p\n", 2), 2u);
      EXPECT_TRUE(s->close()) << c.name;
    }
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_EQ(std::filesystem::exists(f.at("ran")), c.runs) << c.name;
    EXPECT_EQ(slurp(f.at(c.runs ? "ran" : "PRN.TXT")), "p\r\n") << c.name;
    if (c.runs) {
      EXPECT_TRUE(h->diagnostics().empty()) << c.name;
    } else {
      ASSERT_EQ(h->diagnostics().size(), 1u) << c.name;
      EXPECT_EQ(h->diagnostics()[0],
                "DISKLORE.DRV line 1: a printer command is taken only from a map of your own "
                "that no one else may change; listings go to " +
                    f.at("PRN.TXT"))
          << c.name;
    }
  }
}

}  // namespace
}  // namespace disklore

namespace disklore {
namespace {

// A box holding discs as sheets with their files (a CUE sheet's BINs, a
// CloneCD descriptor's image and subchannel, an Alcohol descriptor's
// .mdf, each named by its sheet in any case): the files are parts of their
// sheet's disc, not images of the list, and a BIN no sheet names stays one.
TEST_F(HostDrivesTest, TheFilesASheetOfTheListNamesArePartsOfItsDisc) {
  f.dir("home/box");
  f.file("home/box/01.img");
  f.file("home/box/game.cue",
         "FILE \"C:\\RIPS\\GAME (TRACK 1).BIN\" BINARY\r\n  TRACK 01 MODE1/2352\r\n"
         "    INDEX 01 00:00:00\r\nFILE \"Game (Track 2).bin\" BINARY\r\n  TRACK 02 AUDIO\r\n"
         "    INDEX 01 00:00:00\r\n");
  f.file("home/box/Game (Track 1).bin");
  f.file("home/box/Game (Track 2).bin");
  f.file("home/box/lone.bin");
  f.file("home/box/mag.ccd", "[CloneCD]\r\nVersion=3\r\n");
  f.file("home/box/mag.img");
  f.file("home/box/mag.sub");
  std::string mds = "MEDIA DESCRIPTOR";
  mds.resize(128, '\0');
  f.file("home/box/ware.mds", mds);
  f.file("home/box/ware.mdf");
  std::unique_ptr<HostDrives> h = build("A: ~/box/* advance\n");
  EXPECT_EQ(h->title(), "A: 01.img  image 1 of 5");
  for (const char* name : {"game.cue", "lone.bin", "mag.ccd", "ware.mds"}) {
    h->drives().disk_done('A');
    EXPECT_EQ(h->title().substr(0, 3 + std::string(name).size()), std::string("A: ") + name);
  }
}

}  // namespace
}  // namespace disklore
