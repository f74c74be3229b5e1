// Reading FAT images through the source: files by their DOS path, exact
// times and dates, names as DOS gives them, what the root and the
// subdirectories show, and a drive whose image is missing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iterator>

#include "platform/clock.h"
#include "platform/fat_support.h"
#include "platform/host/disks/disk_source.h"
#include "platform/host/fat/fat_source.h"

namespace disklore {
namespace {

using fattest::fixture;
using fattest::run;
using fattest::shell_quoted;

std::string read_whole(Stream& s) {
  std::string out;
  char buf[3000];  // not a multiple of any cluster size
  size_t n;
  while ((n = s.read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

struct FileCase {
  const char* image;
  uint64_t offset;
  const char* ours;    // the DOS path we ask for
  const char* theirs;  // the same file for mtools
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.image << " " << c.ours;
}

class FatOpenRead : public testing::TestWithParam<FileCase> {};

TEST_P(FatOpenRead, ContentsAreWhatMcopyReads) {
  const FileCase& c = GetParam();
  std::string image = fixture(c.image);
  if (c.offset) image += "@@" + std::to_string(c.offset);
  const std::string expected =
      run("mcopy -n -i " + shell_quoted(image) + " " + shell_quoted(c.theirs) + " - 2>/dev/null");
  ASSERT_FALSE(expected.empty());
  auto src = make_fat_source(fixture(c.image));
  auto stream = src->open_read(c.ours);
  ASSERT_TRUE(stream);
  EXPECT_EQ(read_whole(*stream), expected);
  EXPECT_EQ(stream->write("x", 1), 0u);
  EXPECT_TRUE(stream->close());
}

INSTANTIATE_TEST_SUITE_P(
    Files, FatOpenRead,
    testing::Values(FileCase{"fd360.img", 0, "\\COMMAND.COM", "::/COMMAND.COM"},
                    FileCase{"fd360.img", 0, "\\GAMES\\OLD\\TETRIS.EXE", "::/GAMES/OLD/TETRIS.EXE"},
                    FileCase{"fd360.img", 0, "\\games\\pacman.exe", "::/GAMES/PACMAN.EXE"},
                    FileCase{"fd360.img", 0, "/GAMES/OLD/DEEP/BOTTOM", "::/GAMES/OLD/DEEP/BOTTOM"},
                    FileCase{"fd360.img", 0, "\\LONGFI~1.TXT", "::/LONGFI~1.TXT"},
                    FileCase{"fd360.img", 0, "\\GAMES\\..\\README", "::/README"},
                    FileCase{"fd144.img", 0, "\\DATA.BIN", "::/DATA.BIN"},
                    FileCase{"fat16.img", 0, "\\SRC\\MAIN.C", "::/SRC/MAIN.C"},
                    FileCase{"fat32.img", 0, "\\TWO\\TWO219", "::/TWO/TWO219"},
                    FileCase{"fat32.img", 0, "\\SONE2.BIN", "::/SONE2.BIN"},
                    FileCase{"hd.img", 2097152, "\\DOS\\COMMAND.COM", "::/DOS/COMMAND.COM"}));

TEST(FatOpenRead, NoStreamForWhatIsNoFile) {
  auto src = make_fat_source(fixture("fd360.img"));
  for (const char* path : {"\\NOSUCH.TXT", "\\GAMES", "\\GAMES\\", "\\README\\X", "\\NOPE\\README",
                           "\\", "", "\\TOOLONGNAME.TXT"})
    EXPECT_FALSE(src->open_read(path)) << path;
}

std::vector<DirEntry> list_all(DiskSource& src, std::string_view dir) {
  std::vector<DirEntry> out;
  auto s = src.list(dir);
  DirEntry e;
  while (s->next(e)) out.push_back(e);
  return out;
}

const DirEntry* find(const std::vector<DirEntry>& v, std::string_view name) {
  for (const DirEntry& e : v)
    if (e.name == name) return &e;
  return nullptr;
}

// mdir shows minutes only; the seconds come from the clock the fixture
// script froze for each file, held to DOS's two-second steps.
TEST(FatListing, TimesAndDatesToTheSecond) {
  struct Case {
    const char* name;
    uint16_t date, time;
  };
  const Case cases[] = {
      {"README", pack_date(2024, 3, 5), pack_time(10, 21, 30)},
      {"COMMAND.COM", pack_date(2024, 3, 5), pack_time(10, 22, 32)},
      {"HIDDEN.SYS", pack_date(2023, 12, 31), pack_time(23, 59, 58)},
      {"SYSTEM.BIN", pack_date(1980, 1, 1), pack_time(0, 0, 0)},
      {"RDONLY.TXT", pack_date(2107, 12, 31), pack_time(23, 59, 58)},
  };
  auto src = make_fat_source(fixture("fd360.img"));
  const std::vector<DirEntry> root = list_all(*src, "\\");
  for (const Case& c : cases) {
    const DirEntry* e = find(root, c.name);
    ASSERT_TRUE(e) << c.name;
    EXPECT_EQ(e->date, c.date) << c.name;
    EXPECT_EQ(e->time, c.time) << c.name;
  }
}

TEST(FatListing, NameStoredWith05IsGivenWithE5) {
  auto src = make_fat_source(fixture("fd360.img"));
  const std::vector<DirEntry> root = list_all(*src, "\\");
  const DirEntry* e = find(root,
                           "\xE5"
                           "FILE.TXT");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->size, 40000u);
  auto stream = src->open_read(
      "\\\xE5"
      "FILE.TXT");
  ASSERT_TRUE(stream);
  EXPECT_EQ(read_whole(*stream).size(), 40000u);
}

TEST(FatListing, DotEntriesInSubdirectoriesOnly) {
  auto src = make_fat_source(fixture("fd360.img"));
  for (const char* dir : {"\\", "\\GAMES\\", "\\GAMES\\OLD\\DEEP", "\\HIDDIR\\"}) {
    const std::vector<DirEntry> v = list_all(*src, dir);
    ASSERT_FALSE(v.empty()) << dir;
    const bool root = std::string_view(dir) == "\\";
    EXPECT_EQ(find(v, ".") != nullptr, !root) << dir;
    EXPECT_EQ(find(v, "..") != nullptr, !root) << dir;
    if (!root) {
      EXPECT_EQ(v[0].name, ".");
      EXPECT_EQ(v[1].name, "..");
      EXPECT_EQ(v[0].attr & attr::kDirectory, attr::kDirectory);
    }
  }
  // No label entry and no name without an extension given a dot.
  const std::vector<DirEntry> root = list_all(*src, "\\");
  EXPECT_FALSE(find(root, "DISK360"));
  EXPECT_TRUE(find(root, "README"));
  EXPECT_FALSE(find(root, "README."));
}

TEST(FatListing, MissingDirectoriesAndFilesAsDirectoriesFindNothing) {
  auto src = make_fat_source(fixture("fd360.img"));
  for (const char* dir : {"\\NOPE\\", "\\README\\", "\\GAMES\\NOPE\\",
                          "\\GAMES\\OLD\\DEEP\\BOTTOM\\", "\\WAY.TOO.MANY\\"})
    EXPECT_TRUE(list_all(*src, dir).empty()) << dir;
}

TEST(FatListing, LongNameSlotIsNeverTakenForALabel) {
  // A long-name slot has the label bit among its attribute bits.
  fattest::ImageCopy img("fd720.img");
  (void)run("mcopy -i " + shell_quoted(img.path()) + " " + shell_quoted(fixture("fd360.img")) +
            " '::/A rather long name.img'");
  auto src = make_fat_source(img.path());
  EXPECT_EQ(src->label(), std::nullopt);
  EXPECT_TRUE(find(list_all(*src, "\\"), "ARATHE~1.IMG"));
}

TEST(FatSource, MissingImageIsAnEmptyDrive) {
  auto src = make_fat_source("/nonexistent/disk.img");
  EXPECT_EQ(src->label(), std::nullopt);
  EXPECT_TRUE(list_all(*src, "\\").empty());
  EXPECT_EQ(src->free_space(), std::nullopt);
  EXPECT_FALSE(src->open_read("\\X"));
  EXPECT_FALSE(src->create_label("DATA       ", DateTime{}));
  // A folder is no image either.
  auto dir = make_fat_source("/tmp");
  EXPECT_EQ(dir->label(), std::nullopt);
  EXPECT_TRUE(list_all(*dir, "\\").empty());
}

// A pipe where an image should be (a pattern of the drive map matching one)
// is an empty drive at once: it is never waited on. Each call runs in a
// child that an alarm ends, so a wait fails the test instead of holding it.
TEST(FatSource, APipeIsAnEmptyDriveAndIsNeverWaitedOn) {
  char tmpl[] = "/tmp/disklore-pipe-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  const std::string pipe = std::string(tmpl) + "/disk.img";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::function<bool(DiskSource&)> calls[] = {
      [](DiskSource& s) { return !s.label(); },
      [](DiskSource& s) { return list_all(s, "\\").empty(); },
      [](DiskSource& s) { return !s.free_space(); },
      [](DiskSource& s) { return !s.open_read("\\X"); },
      [](DiskSource& s) { return !s.create_label("DATA       ", DateTime{}); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      alarm(10);
      auto src = make_fat_source(pipe);
      _exit(calls[i](*src) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "call " << i;
  }
  unlink(pipe.c_str());
  rmdir(tmpl);
}

TEST(FatSource, DescribesItselfByTheImageNameAndHasNoHostPaths) {
  auto src = make_fat_source(fixture("fd144.img"));
  EXPECT_EQ(src->describe(), "fd144.img");
  EXPECT_EQ(src->host_path("\\DATA.BIN"), std::nullopt);
}

}  // namespace
}  // namespace disklore
