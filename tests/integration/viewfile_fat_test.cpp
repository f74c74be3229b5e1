// The file viewer on a real diskette image (made by mkfs.fat and mtools),
// read as a text stream through the same drive layer that A uses.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <cstdio>
#include <string>
#include <vector>

#include "comments/viewfile.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/dos_files.h"
#include "platform/host/drives/drive_table.h"
#include "platform/host/drives/folder_source.h"
#include "platform/host/drives/image_source.h"
#include "platform/host/drives/mapped_drives.h"
#include "platform/host/fat/fat_source.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

std::vector<std::unique_ptr<DiskSource>> one(std::unique_ptr<DiskSource> medium) {
  std::vector<std::unique_ptr<DiskSource>> media;
  media.push_back(std::move(medium));
  return media;
}

// A swap list of fixture images, the first in the drive.
std::vector<std::unique_ptr<DiskSource>> images(const std::vector<std::string>& names) {
  std::vector<std::unique_ptr<DiskSource>> media;
  for (const std::string& n : names)
    media.push_back(make_image_source(std::string(DISKLORE_FIXTURES) + "/" + n));
  return media;
}

// The catalogue of view.img (VIEWDISK): \DOCS\NOTES.TXT, README,
// \DOCS\EMPTY.TXT and \DOCS\GONE.TXT, which the diskette lacks.
struct ImageViewer {
  explicit ImageViewer(const std::string& keys, const char* image = "view.img")
      : ImageViewer(keys, make_fat_source(std::string(DISKLORE_FIXTURES) + "/" + image)) {}
  ImageViewer(const std::string& keys, std::unique_ptr<DiskSource> medium)
      : ImageViewer(keys, one(std::move(medium))) {}
  ImageViewer(const std::string& keys, std::vector<std::unique_ptr<DiskSource>> media)
      : t(keys, &drives, &files) {
    table.set('A', std::move(media), true);
    t.make_tables();
    add_disk(t.ctx, "VIEWDISK   ", 0, 0, 3, 1, 0, 'N');
    add_subdir(t.ctx, "\\DOCS", 0);
    add_file(t.ctx, {"NOTES", "TXT", 0, 0, 486, 0, 1, std::nullopt, std::nullopt});
    add_file(t.ctx, {"README", "", 0, 0, 22, 0, 0, std::nullopt, std::nullopt});
    add_file(t.ctx, {"EMPTY", "TXT", 0, 0, 0, 0, 1, std::nullopt, std::nullopt});
    add_file(t.ctx, {"GONE", "TXT", 0, 0, 0, 0, 1, std::nullopt, std::nullopt});
  }
  FixedClock clock;
  DriveTable table;
  MappedDrives drives{table, clock};
  TestPlatform t;
  DosFiles files{table, t.console, PrinterSink{}};
};

const std::string kContinue =
    "\x1b[24;21H\x1b[1mPF10 to return, any other to continue\x1b[0m\x1b[K<scroll 14-22 0>";
const std::string kEnd = "\x1b[24;21H\x1b[1mPF10 to return\x1b[0m\x1b[K";

std::string line(const std::string& text) {
  return "<scroll 14-22 1>\x1b[23;1H" + text;
}

TEST(ViewfileImage, PagesThroughATextFileOfTheDiskette) {
  ImageViewer v("xxxx<f1><f10>");
  viewfile(v.t.ctx, 0);
  std::string shown;
  for (int i = 1; i <= 38; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Note %02d", i);
    shown += line(buf);
  }
  shown += line("tab here ctl..[2J higha");
  shown += line(std::string(79, 'L')) + line(std::string(20, 'L'));
  shown += line("last line, no end");
  EXPECT_EQ(v.t.out(), kContinue + shown + kEnd);
  EXPECT_EQ(v.t.console.keys_left(), 0u);
}

TEST(ViewfileImage, TheRootFileWithoutExtensionAndAnEmptyFile) {
  ImageViewer v("<f10><f10>");
  viewfile(v.t.ctx, 1);
  EXPECT_EQ(v.t.out(), kContinue + line("first") + line("second") + line("third") + kEnd);
  v.t.console.clear_output();
  viewfile(v.t.ctx, 2);
  EXPECT_EQ(v.t.out(), kContinue + kEnd);
}

TEST(ViewfileImage, AFileGoneFromTheDisketteIsNotFound) {
  ImageViewer v("q");
  viewfile(v.t.ctx, 3);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mFile A:\\DOCS\\GONE.TXT not found, hit any key..\x1b[K");
}

TEST(ViewfileImage, AnotherDisketteInTheDriveIsTheWrongDisk) {
  ImageViewer v("q", "fd360.img");
  viewfile(v.t.ctx, 0);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mWrong disk, label is DISK360       Hit any key..\x1b[K");
}

std::string first_page() {
  std::string page;
  for (int i = 1; i <= 9; ++i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "Note %02d", i);
    page += line(buf);
  }
  return page;
}

// In a swap list the viewer finds the disk itself: the first image of the
// list that has the disk's label and holds the file goes into the drive,
// and the title says so.
TEST(ViewfileSwapList, TheRightImageIsPutInAndTheTitleSaysSo) {
  ImageViewer v("<f10>", images({"fd360.img", "view.img"}));
  EXPECT_EQ(v.table.title(), "A: fd360.img");
  viewfile(v.t.ctx, 0);
  EXPECT_EQ(v.t.out(), kContinue + first_page());
  EXPECT_EQ(v.table.title(), "A: view.img  put in for the viewer");
  EXPECT_EQ(v.drives.read_label('A'), "VIEWDISK   ");
  // Once in, it is simply the disk in the drive: the next file needs no swap.
  v.t.console.clear_output();
  v.t.console.feed("<f10>");
  viewfile(v.t.ctx, 1);
  EXPECT_EQ(v.t.out(), kContinue + line("first") + line("second") + line("third") + kEnd);
  // The list moves on as ever, and the note goes.
  EXPECT_TRUE(v.table.insert_next('A'));
  EXPECT_EQ(v.table.title(), "A: fd360.img");
}

TEST(ViewfileSwapList, OfImagesSharingALabelTheOneThatHoldsTheFile) {
  // The twin in the drive has the label but not \DOCS\NOTES.TXT.
  ImageViewer v("<f10>", images({"view_twin.img", "view.img"}));
  viewfile(v.t.ctx, 0);
  EXPECT_EQ(v.t.out(), kContinue + first_page());
  EXPECT_EQ(v.table.title(), "A: view.img  put in for the viewer");
}

TEST(ViewfileSwapList, TheFirstThatFitsAndNoSwapWhenTheDiskInTheDriveDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> list;
    int swaps;  // F12 presses before PF9
    const char* shown;
    const char* title;
  };
  const Case cases[] = {
      {"the disk in the drive holds the file",
       {"view.img", "view_twin.img"},
       1,
       "twin",
       "A: view_twin.img"},
      {"the first of the list that fits",
       {"view_twin.img", "fd360.img", "view.img"},
       1,
       "twin",
       "A: view_twin.img  put in for the viewer"},
      {"an image put in from further on",
       {"fd360.img", "view_twin.img", "view.img"},
       0,
       "twin",
       "A: view_twin.img  put in for the viewer"},
  };
  for (const Case& c : cases) {
    ImageViewer v("<f10>", images(c.list));
    for (int i = 0; i < c.swaps; ++i) EXPECT_TRUE(v.table.insert_next('A')) << c.what;
    viewfile(v.t.ctx, 1);
    EXPECT_EQ(v.t.out(), kContinue + line(c.shown) + kEnd) << c.what;
    EXPECT_EQ(v.table.title(), c.title) << c.what;
  }
}

TEST(ViewfileSwapList, WhenNoImageFitsItIsTheWrongDiskAndNothingMoves) {
  ImageViewer v("q", images({"fd360.img", "view_twin.img"}));
  viewfile(v.t.ctx, 0);
  EXPECT_EQ(v.t.out(), "\x1b[24;1H\x1b[1mWrong disk, label is DISK360       Hit any key..\x1b[K");
  EXPECT_EQ(v.table.title(), "A: fd360.img");
  // With the label right but the file on no image of the list, the file is
  // not found, on the disk in the drive.
  ImageViewer w("q", images({"view_twin.img", "fd360.img"}));
  viewfile(w.t.ctx, 0);
  EXPECT_EQ(w.t.out(), "\x1b[24;1H\x1b[1mFile A:\\DOCS\\NOTES.TXT not found, hit any key..\x1b[K");
  EXPECT_EQ(w.table.title(), "A: view_twin.img");
}

// A folder drive whose \DOCS\NOTES.TXT is something other than a file,
// removed at the end.
class OddFolder {
 public:
  OddFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "disklore-view-XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir = tmpl;
    std::filesystem::create_directory(dir + "/DOCS");
  }
  ~OddFolder() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  std::string notes() const { return dir + "/DOCS/NOTES.TXT"; }
  std::string dir;
};

TEST(ViewfileFolder, AFifoOrADeviceIsNotFoundAndNothingHangs) {
  for (int kind = 0; kind < 2; ++kind) {
    OddFolder folder;
    ASSERT_FALSE(folder.dir.empty());
    if (kind == 0)
      ASSERT_EQ(mkfifo(folder.notes().c_str(), 0644), 0);
    else
      std::filesystem::create_symlink("/dev/zero", folder.notes());
    ImageViewer v("q", std::make_unique<FolderSource>(folder.dir, "VIEWDISK"));
    viewfile(v.t.ctx, 0);
    EXPECT_EQ(v.t.out(),
              "\x1b[24;1H\x1b[1mFile A:\\DOCS\\NOTES.TXT not found, hit any key..\x1b[K");
  }
}

TEST(ViewfileFolder, AHugeBinaryFileIsPagedAndLeftAtTheFirstPause) {
  OddFolder folder;
  ASSERT_FALSE(folder.dir.empty());
  { std::ofstream(folder.notes()) << ""; }
  std::filesystem::resize_file(folder.notes(), 1u << 30);  // a gigabyte of zero bytes
  ImageViewer v("<f10>", std::make_unique<FolderSource>(folder.dir, "VIEWDISK"));
  viewfile(v.t.ctx, 0);
  std::string page;
  for (int i = 0; i < 9; ++i) page += line(std::string(79, '.'));
  EXPECT_EQ(v.t.out(), kContinue + page);
}

}  // namespace
}  // namespace disklore::test
