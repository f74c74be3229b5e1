#include "platform/host/drives/folder_source.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/folder_fixture.h"

namespace disklore {
namespace {

using test::ScratchFolder;

std::vector<DirEntry> listing(DiskSource& s, std::string_view dir) {
  std::vector<DirEntry> out;
  auto search = s.list(dir);
  DirEntry e;
  while (search->next(e)) out.push_back(e);
  return out;
}

std::string read_all(std::unique_ptr<Stream> s) {
  std::string out;
  char buf[100];
  size_t n;
  while ((n = s->read(buf, sizeof buf)) > 0) out.append(buf, n);
  return out;
}

std::string show(const std::vector<DirEntry>& v) {
  std::string s;
  for (const DirEntry& e : v) {
    char attr[8];
    snprintf(attr, sizeof attr, "%02X", e.attr);
    s += e.name + " " + attr + " " + std::to_string(e.size) + "\n";
  }
  return s;
}

struct FolderDrive : ::testing::Test {
  ScratchFolder f;
};

TEST_F(FolderDrive, ListsSortedHostNamesWithShortNamesAndAttributes) {
  f.file("b.txt", "bee");
  f.file("A.TXT", "a");
  f.file(".hidden", "h");
  f.file("Long File.txt", "long");
  f.file("ro.txt", "r");
  chmod(f.at("ro.txt").c_str(), 0444);
  f.dir("sub");
  f.dir(".git");
  symlink("b.txt", f.at("lnk").c_str());
  symlink("sub", f.at("dlink").c_str());
  symlink("nowhere", f.at("dead").c_str());
  mkfifo(f.at("pipe").c_str(), 0644);

  FolderSource s(f.path(), std::nullopt);
  // Bytewise order of the host names; the link to a file is that file; the
  // link to a directory, the dangling link and the pipe are left out; no
  // "." or ".." in the root.
  EXPECT_EQ(show(listing(s, "\\")),
            "GIT~1 12 0\n"
            "HIDDEN~1 22 1\n"
            "A.TXT 20 1\n"
            "LONGFI~1.TXT 20 4\n"
            "B.TXT 20 3\n"
            "LNK 20 3\n"
            "RO.TXT 21 1\n"
            "SUB 10 0\n");
}

TEST_F(FolderDrive, SubdirectoriesHaveDotAndDotDotWithTheirDates) {
  f.dir("sub");
  f.dir("sub/deeper");
  f.file("sub/x.c", "int");
  f.mtime("sub", 1999, 12, 31, 23, 59, 58);
  f.mtime("", 2001, 2, 3, 4, 5, 6);  // the root: the parent of sub
  FolderSource s(f.path(), std::nullopt);
  std::vector<DirEntry> v = listing(s, "\\SUB\\");
  ASSERT_EQ(show(v), ". 10 0\n.. 10 0\nDEEPER 10 0\nX.C 20 3\n");
  EXPECT_EQ(v[0].date, pack_date(1999, 12, 31));
  EXPECT_EQ(v[0].time, pack_time(23, 59, 58));
  EXPECT_EQ(v[1].date, pack_date(2001, 2, 3));
  EXPECT_EQ(v[1].time, pack_time(4, 5, 6));
  EXPECT_EQ(show(listing(s, "\\sub\\deeper\\")), ". 10 0\n.. 10 0\n");
  EXPECT_EQ(show(listing(s, "\\SUB")), show(v));  // the closing backslash may be left out
  EXPECT_TRUE(listing(s, "\\NOSUCH\\").empty());
  EXPECT_TRUE(listing(s, "\\SUB\\X.C\\").empty());  // a file is no directory
}

TEST_F(FolderDrive, DatesAreLocalTimeHeldToThePackedRange) {
  struct {
    const char* name;
    int y, mo, d, h, mi, s;
    uint16_t date, time;
  } cases[] = {
      {"normal", 2024, 3, 5, 14, 7, 9, pack_date(2024, 3, 5), pack_time(14, 7, 8)},
      {"first", 1980, 1, 1, 0, 0, 0, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
      {"before", 1975, 6, 1, 12, 0, 0, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
      {"epoch", 1970, 1, 1, 0, 0, 0, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
      {"last", 2107, 12, 31, 23, 59, 59, pack_date(2107, 12, 31), pack_time(23, 59, 58)},
      {"after", 2120, 1, 1, 0, 0, 0, pack_date(2107, 12, 31), pack_time(23, 59, 58)},
  };
  for (const auto& c : cases) {
    f.file(c.name);
    f.mtime(c.name, c.y, c.mo, c.d, c.h, c.mi, c.s);
  }
  FolderSource s(f.path(), std::nullopt);
  std::vector<DirEntry> v = listing(s, "\\");
  ASSERT_EQ(v.size(), std::size(cases));
  for (const auto& c : cases) {
    std::string upper = c.name;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    auto it = std::find_if(v.begin(), v.end(), [&](const DirEntry& e) { return e.name == upper; });
    ASSERT_NE(it, v.end()) << c.name;
    EXPECT_EQ(it->date, c.date) << c.name;
    EXPECT_EQ(it->time, c.time) << c.name;
  }
  // Local time, not UTC: the same moment an hour east.
  setenv("TZ", "CET-1", 1);
  tzset();
  FolderSource east(f.path(), std::nullopt);
  v = listing(east, "\\");
  auto normal =
      std::find_if(v.begin(), v.end(), [](const DirEntry& e) { return e.name == "NORMAL"; });
  EXPECT_EQ(normal->time, pack_time(15, 7, 8));
}

TEST_F(FolderDrive, SizesAreHeldAtTheLargestFigure) {
  struct {
    const char* name;
    off_t size;
    uint32_t shown;
  } cases[] = {
      {"empty", 0, 0},
      {"small", 123, 123},
      {"max", 0xFFFFFFFF, 0xFFFFFFFF},
      {"over", 0x100000000LL, 0xFFFFFFFF},
      {"fivegig", 5LL << 30, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    f.file(c.name);
    ASSERT_EQ(truncate(f.at(c.name).c_str(), c.size), 0);  // sparse
  }
  FolderSource s(f.path(), std::nullopt);
  std::vector<DirEntry> v = listing(s, "\\");
  for (const auto& c : cases) {
    std::string upper = c.name;
    for (char& ch : upper) ch = static_cast<char>(toupper(ch));
    auto it = std::find_if(v.begin(), v.end(), [&](const DirEntry& e) { return e.name == upper; });
    ASSERT_NE(it, v.end()) << c.name;
    EXPECT_EQ(it->size, c.shown) << c.name;
  }
}

// As root, chmod 000 does not keep a directory from being read: the
// listing is then made by a child that has given up root.
TEST_F(FolderDrive, AnUnreadableDirectoryIsEmpty) {
  f.dir("locked");
  f.file("locked/secret.txt", "s");
  f.file("open.txt", "o");
  chmod(f.at("locked").c_str(), 0000);
  FolderSource s(f.path(), std::nullopt);
  auto count_as_user = [&](std::string_view dir) -> int {
    pid_t pid = fork();
    if (pid == 0) {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
      _exit(static_cast<int>(listing(s, dir).size()));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(count_as_user("\\LOCKED\\"), 2);  // "." and ".." only
  EXPECT_EQ(count_as_user("\\"), 2);          // LOCKED and OPEN.TXT
}

TEST_F(FolderDrive, EveryShortNameLeadsBackToItsHostFile) {
  const char* hosts[] = {
      "README", "readme", "Long File Name.txt", "Long File Other.txt", "longfi~1.txt",
      "a.b.c",  "x y",    ".profile",           "caf\xc3\xa9"};
  for (const char* h : hosts) f.file(h, h);
  FolderSource s(f.path(), std::nullopt);
  std::vector<DirEntry> v = listing(s, "\\");
  ASSERT_EQ(v.size(), std::size(hosts));
  std::vector<std::string> contents;
  for (const DirEntry& e : v) {
    auto stream = s.open_read("\\" + e.name);
    ASSERT_TRUE(stream) << e.name;
    contents.push_back(read_all(std::move(stream)));
    // host_path agrees with what open_read found.
    std::optional<std::string> host = s.host_path("\\" + e.name);
    ASSERT_TRUE(host);
    EXPECT_EQ(*host, f.at(contents.back())) << e.name;
  }
  std::sort(contents.begin(), contents.end());
  std::vector<std::string> expected(std::begin(hosts), std::end(hosts));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(contents, expected);
}

TEST_F(FolderDrive, DosPathsFindHostFiles) {
  f.file("A.TXT", "upper");
  f.file("Long File.txt", "long");
  f.dir("Sub Dir");
  f.file("Sub Dir/inner.dat", "inner");
  FolderSource s(f.path(), std::nullopt);
  struct {
    const char* dos;
    std::optional<std::string> host;  // relative to the folder; "" is the folder
  } cases[] = {
      {"\\A.TXT", "A.TXT"},
      {"\\a.txt", "A.TXT"},
      {"/a.txt", "A.TXT"},
      {"\\LONGFI~1.TXT", "Long File.txt"},
      {"\\long file.txt", "Long File.txt"},
      {"\\SUBDIR~1\\INNER.DAT", "Sub Dir/inner.dat"},
      {"\\SUBDIR~1\\NEW.DIR", "Sub Dir/NEW.DIR"},
      {"\\New.Dir", "New.Dir"},
      {"\\.\\A.TXT", "A.TXT"},
      {"\\SUBDIR~1\\..\\A.TXT", "A.TXT"},
      {"\\", ""},
      {"\\..\\A.TXT", std::nullopt},
      {"\\NOSUCH\\NEW.DIR", std::nullopt},
      {"\\A.TXT\\X", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<std::string> expected;
    if (c.host) expected = c.host->empty() ? f.path() : f.at(*c.host);
    EXPECT_EQ(s.host_path(c.dos), expected) << c.dos;
  }
  EXPECT_EQ(read_all(s.open_read("\\subdir~1\\inner.dat")), "inner");
  EXPECT_FALSE(s.open_read("\\SUBDIR~1"));
  EXPECT_FALSE(s.open_read("\\NEW.DIR"));
}

TEST_F(FolderDrive, LabelIsGivenOrTheFolderName) {
  struct {
    const char* folder;
    std::optional<std::string> label;
  } cases[] = {
      {"work", "WORK       "},        {"My Folder.v2", "MYFOLDERV2 "},
      {"a+b", "A_B        "},         {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJK"},
      {"caf\xc3\xa9", "CAF_       "}, {"...", std::nullopt},
  };
  for (const auto& c : cases) {
    f.dir(c.folder);
    FolderSource s(f.at(c.folder), std::nullopt);
    EXPECT_EQ(s.label(), c.label) << c.folder;
  }
  EXPECT_EQ(FolderSource(f.path(), "backup").label(), "BACKUP     ");
  EXPECT_EQ(FolderSource(f.path(), "a very long label").label(), "A VERY LONG");
  EXPECT_EQ(FolderSource("/", std::nullopt).label(), std::nullopt);
  // Label writes fail cleanly and change nothing.
  FolderSource s(f.path(), "backup");
  DateTime now;
  EXPECT_FALSE(s.create_label("NEW        ", now));
  EXPECT_FALSE(s.rename_label("BACKUP     ", "NEW        ", now));
  EXPECT_EQ(s.label(), "BACKUP     ");
}

TEST_F(FolderDrive, AMissingFolderIsAnEmptyDrive) {
  f.file("plain");
  for (std::string root : {f.at("gone"), f.at("plain")}) {
    FolderSource s(root, "given");
    EXPECT_FALSE(s.label()) << root;
    EXPECT_TRUE(listing(s, "\\").empty()) << root;
    EXPECT_FALSE(s.free_space()) << root;
    EXPECT_FALSE(s.open_read("\\X")) << root;
    EXPECT_FALSE(s.host_path("\\X")) << root;
  }
}

TEST(FolderFreeSpace, FiguresFitTheirFields) {
  struct {
    uint64_t fragment, blocks, available;
    uint32_t spc, total, free;
  } cases[] = {
      {4096, 1000, 500, 8, 1000, 500},
      {512, 2847, 2834, 1, 2847, 2834},
      {1024, 10, 10, 2, 10, 10},
      // 4 GiB and more: held at 4 GiB less one cluster.
      {4096, 1u << 20, 1u << 20, 8, 0xFFFFF, 0xFFFFF},
      {4096, 1000000000, 999, 8, 0xFFFFF, 999},
      {4096, 1000000000, 900000000, 8, 0xFFFFF, 0xFFFFF},
      // A fragment that is no whole number of sectors is counted in sectors.
      {1000, 1024, 512, 1, 2000, 1000},
      {131072, 10, 5, 1, 2560, 1280},
  };
  for (const auto& c : cases) {
    FreeSpace f = dos_free_space(c.fragment, c.blocks, c.available);
    EXPECT_EQ(f.bytes_per_sector, 512u);
    EXPECT_EQ(f.sectors_per_cluster, c.spc) << c.fragment;
    EXPECT_EQ(f.total_clusters, c.total) << c.blocks;
    EXPECT_EQ(f.free_clusters, c.free) << c.available;
    uint64_t bytes = uint64_t{f.total_clusters} * f.sectors_per_cluster * f.bytes_per_sector;
    EXPECT_LE(bytes, 0xFFFFFFFFull);
  }
}

TEST_F(FolderDrive, FreeSpaceOfTheHostFileSystem) {
  FolderSource s(f.path(), std::nullopt);
  std::optional<FreeSpace> space = s.free_space();
  ASSERT_TRUE(space);
  uint64_t cluster = uint64_t{space->sectors_per_cluster} * space->bytes_per_sector;
  EXPECT_GT(space->total_clusters, 0u);
  EXPECT_LE(space->free_clusters, space->total_clusters);
  EXPECT_LE(uint64_t{space->total_clusters} * cluster, 0xFFFFFFFFull);
}

}  // namespace
}  // namespace disklore
