// The real disklore-export, run as a user runs it: what it writes, its
// exit status and its one message, and never a partial output file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/kill_race.h"
#include "export/run_tool.h"

namespace disklore::test {
namespace {

const std::string kExport = DISKLORE_EXPORT_BINARY;

struct Tool : ::testing::Test {
  Tool() {
    TestPlatform t;
    t.make_tables();
    build_small(t.ctx);
    good = database_bytes(t);
    dir.put("DISKLORE.DIR", good);
  }
  Ran run(std::vector<std::string> args, const std::string& stdout_to = "",
          const SizeLimit* limit = nullptr) {
    args.insert(args.begin(), kExport);
    return dir.run(args, stdout_to, limit);
  }
  Scratch dir;
  std::string good;
};

const char kSmallCsv[] =
    "disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n"
    "WORK,\\,README,,1234,2026-12-01,10:30:00,,,,,\r\n"
    "WORK,\\GAMES,PLAY,EXE,100000,1990-01-15,23:59:58,,fun,,,\r\n";

TEST_F(Tool, WritesTheFilesAsCsvByDefaultFromDisklorDir) {
  Ran r = run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSmallCsv);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(run({"--csv", "--files", "DISKLORE.DIR"}).out, kSmallCsv);
  EXPECT_EQ(run({"--disks", "--json"}).out,
            "{\"name\":\"WORK\",\"free\":1024,\"total\":362496,\"files\":2,\"subdirectories\":1,"
            "\"indexed\":\"2026-12-22\",\"bootable\":false,\"image\":null,\"image_size\":null,"
            "\"image_crc32\":null,\"image_md5\":null,\"image_sha1\":null}\n");
}

// A file from a writer of 8-bit texts, with an 8Ah (an e with a grave
// accent, an LF with bit 7 set) within a comment and a category: the texts
// come out whole and the next file is read where it was written.
TEST_F(Tool, AccentedTextsComeOutWholeAndInStep) {
  dir.put("JEUX.DIR", unhex(kAccentedDatabaseHex));
  Ran r = run({"JEUX.DIR"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            "disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n"
            "JEUX,\\CAF\u00C9,TIR,EXE,100000,1990-01-15,23:59:58,jeux \u00E8,"
            "\"Jeu de tir, tr\u00E8s rapide\",,,\r\n"
            "JEUX,\\,CAFE,TXT,1234,2026-12-01,10:30:00,,caf\u00E9,,,\r\n");
}

TEST_F(Tool, OutputFileAppearsWholeAndNothingElseIsLeft) {
  dir.put("OLD.CSV", "old contents");
  chmod(dir.path("OLD.CSV").c_str(), 0640);
  Ran r = run({"-o", "OLD.CSV"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(dir.get("OLD.CSV"), kSmallCsv);
  struct stat st;
  ASSERT_EQ(stat(dir.path("OLD.CSV").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the mode of the file it replaced
  EXPECT_EQ(run({"--output=NEW.CSV"}).status, 0);
  EXPECT_EQ(dir.get("NEW.CSV"), kSmallCsv);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"DISKLORE.DIR", "NEW.CSV", "OLD.CSV"}));
}

// Each failure: status 1, one line on the standard error, nothing on the
// standard output, and neither a new nor a changed output file.
TEST_F(Tool, FailuresSayWhatAndLeaveNoOutput) {
  dir.put("EMPTY.DIR", "");
  dir.put("TEXT.DIR", "hello\nworld\n");
  dir.put("CUT.DIR", good.substr(0, 100));
  std::string bad_disk = good;
  bad_disk[83] = 5;  // README on a disk that is not there
  dir.put("BADDISK.DIR", bad_disk);
  std::filesystem::create_directory(dir.path("FOLDER"));
  dir.put("OUT.CSV", "kept");
  struct Case {
    std::string input, message;
  };
  const Case cases[] = {
      {"NOPE.DIR", "cannot read NOPE.DIR: No such file or directory"},
      {"FOLDER", "cannot read FOLDER: Is a directory"},
      {"EMPTY.DIR",
       "EMPTY.DIR is damaged: its heading (the version and the counts of disks, "
       "subdirectories and files) is cut short or wrong"},
      {"TEXT.DIR", "TEXT.DIR is not a DISKLORE database"},
      {"CUT.DIR", "CUT.DIR is damaged: the entry of file 2 of 2 is cut short or wrong"},
      {"BADDISK.DIR",
       "BADDISK.DIR is damaged: file 1 of 2 is on a disk or in a subdirectory that is not there"},
  };
  const std::vector<std::string> before = dir.names();
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{c.input},
                                                 {"--json", "-o", "OUT.CSV", c.input},
                                                 {"--duplicates", "-o", "NEW.CSV", c.input}}) {
      Ran r = run(args);
      EXPECT_EQ(r.status, 1) << c.input;
      EXPECT_EQ(r.err, "disklore-export: " + c.message + "\n");
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(dir.names(), before);
  EXPECT_EQ(dir.get("OUT.CSV"), "kept");
}

TEST_F(Tool, TooManyRecordsForAnyConfigurationIsRefused) {
  std::string big = good;
  big[18] = static_cast<char>(0xFC);  // nf = 16380
  big[19] = static_cast<char>(0x3F);
  dir.put("BIG.DIR", big);
  Ran r = run({"BIG.DIR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "disklore-export: BIG.DIR is too large: it has 16380 files, 1 disks, 2 "
            "subdirectories (at most 16379 of each)\n");
}

TEST_F(Tool, TheDatabaseIsNeverWrittenOver) {
  Ran r = run({"-o", "DISKLORE.DIR", "DISKLORE.DIR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "disklore-export: DISKLORE.DIR is the database file itself; not written over\n");
  EXPECT_EQ(dir.get("DISKLORE.DIR"), good);
  // Nor any other catalogue: a backup, one damaged past its heading, one
  // reached through a link.
  dir.put("SHARE.BAK", good);
  dir.put("CUT.DIR", good.substr(0, 30));
  std::filesystem::create_symlink("SHARE.BAK", dir.path("LINK.DIR"));
  for (const char* kept : {"SHARE.BAK", "CUT.DIR", "LINK.DIR"}) {
    Ran other = run({"-o", kept, "DISKLORE.DIR"});
    EXPECT_EQ(other.status, 1) << kept;
    EXPECT_EQ(other.err,
              "disklore-export: " + std::string(kept) + " is a catalogue; not written over\n");
  }
  EXPECT_EQ(dir.get("SHARE.BAK"), good);
  EXPECT_EQ(dir.get("CUT.DIR"), good.substr(0, 30));
  // A text is replaced, even when its first line reads DISKLORE.
  dir.put("NOTES.TXT", "DISKLORE\nthe box of 1994\n");
  EXPECT_EQ(run({"-o", "NOTES.TXT"}).status, 0);
  EXPECT_EQ(dir.get("NOTES.TXT"), kSmallCsv);
}

// Files take at most this many bytes in the runs below: more than any of
// the tool's messages, less than the report.
constexpr rlim_t kSmallFiles = 100;

// The failing output is the test's own file, held at a size limit: a
// device shared with the rest of the machine could be changed meanwhile.
TEST_F(Tool, AnOutputThatCannotBeWrittenFails) {
  Ran r = run({"-o", "NO/SUCH/FOLDER.CSV"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "disklore-export: cannot write NO/SUCH/FOLDER.CSV: No such file or directory\n");
  const SizeLimit limit{kSmallFiles, false};
  r = run({}, dir.path("FULL.CSV"), &limit);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "disklore-export: cannot write the standard output\n");
}

// A failed write leaves the old file as it was, and no new or temporary
// file.
TEST_F(Tool, AFailedOutputLeavesNoTemporaryFile) {
  dir.put("OLD.CSV", "kept");
  const std::vector<std::string> before = dir.names();
  const SizeLimit limit{kSmallFiles, false};
  for (const std::string out : {"OLD.CSV", "NEW.CSV"}) {
    Ran r = run({"-o", out}, "", &limit);
    EXPECT_EQ(r.status, 1) << out;
    EXPECT_EQ(r.err, "disklore-export: cannot write " + out + ": File too large\n");
    EXPECT_EQ(dir.names(), before) << out;
    EXPECT_EQ(dir.get("OLD.CSV"), "kept");
  }
}

bool unnamed_files_allowed(const Scratch& dir) {
  const int fd = open(dir.path("").c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// Killed halfway through its output, the export leaves nothing behind: the
// file it was writing had no name yet.
TEST_F(Tool, AKilledExportLeavesNoFileBehind) {
  if (!unnamed_files_allowed(dir)) GTEST_SKIP() << "the file system makes no unnamed files";
  dir.put("OLD.CSV", "kept");
  const std::vector<std::string> before = dir.names();
  const SizeLimit limit{kSmallFiles, true};
  for (const std::string out : {"OLD.CSV", "NEW.CSV"}) {
    Ran r = run({"-o", out}, "", &limit);
    EXPECT_EQ(r.signal, SIGXFSZ) << out;
    EXPECT_EQ(dir.names(), before) << out;
    EXPECT_EQ(dir.get("OLD.CSV"), "kept");
  }
}

// A kill by any signal the program can catch, at the moment the file it
// puts in place of OUT.CSV has a name beside it, leaves no such name: the
// old file, or the new one whole.
TEST_F(Tool, AKilledExportLeavesNoTemporaryName) {
  dir.put("OUT.CSV", "old contents");
  const std::vector<std::string> left =
      left_by_kills(dir, {kExport, "-o", "OUT.CSV"}, 200, {SIGTERM, SIGINT, SIGHUP, SIGUSR1});
  EXPECT_EQ(left, std::vector<std::string>{});
  const std::string now = dir.get("OUT.CSV");
  EXPECT_TRUE(now == "old contents" || now == kSmallCsv) << now;
}

// Where the file system makes no unnamed files, the output is written under
// a temporary name from the start: a kill at any time while it exists
// removes it. Such a place is made by hiding /proc (where the file with no
// name would be linked in from) in a mount namespace of the command's own.
TEST_F(Tool, AKilledExportRemovesItsTemporaryFile) {
  const std::vector<std::string> hidden = {
      "unshare", "-m", "sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"};
  std::vector<std::string> probe = hidden;
  probe.push_back("true");
  if (dir.run(probe).status != 0) GTEST_SKIP() << "no mount namespace of our own here";
  dir.put("OUT.CSV", "old contents");
  std::vector<std::string> argv = hidden;
  argv.insert(argv.end(), {kExport, "-o", "OUT.CSV"});
  const std::vector<std::string> left =
      left_by_kills(dir, argv, 100, {SIGTERM, SIGINT, SIGHUP, SIGUSR1});
  EXPECT_EQ(left, std::vector<std::string>{});
  const std::string now = dir.get("OUT.CSV");
  EXPECT_TRUE(now == "old contents" || now == kSmallCsv) << now;
  // Not killed, the export puts its file in place through the temporary
  // name, and a size limit that ends it leaves nothing either.
  EXPECT_EQ(dir.run(argv).status, 0);
  EXPECT_EQ(dir.get("OUT.CSV"), kSmallCsv);
  const SizeLimit limit{kSmallFiles, true};
  EXPECT_EQ(dir.run(argv, "", &limit).signal, SIGXFSZ);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"DISKLORE.DIR", "OUT.CSV"}));
}

// Reads from `fd` until `size` bytes came or ten seconds passed.
std::string read_for(int fd, size_t size) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.size() < size && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

bool is_fifo(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A FIFO, a terminal, the standard output by name: each takes the report
// as it is, and none is replaced by a file.
TEST_F(Tool, WhatIsNotARegularFileIsWrittenStraight) {
  ASSERT_EQ(mkfifo(dir.path("PIPE").c_str(), 0600), 0);
  const std::vector<std::string> before = dir.names();
  const int reader = open(dir.path("PIPE").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Ran r = run({"-o", "PIPE"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_for(reader, sizeof kSmallCsv - 1), kSmallCsv);
  close(reader);
  EXPECT_TRUE(is_fifo(dir.path("PIPE")));

  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  r = run({"-o", "/dev/fd/1"}, ttyname(slave));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_for(master, sizeof kSmallCsv - 1), kSmallCsv);
  close(master);
  close(slave);

  // The captured output, a regular file. Named by /dev/fd, not /dev/stdout:
  // a program that renames over the name (as root) fails in /proc instead
  // of putting a file in the place of the machine's /dev/stdout.
  r = run({"-o", "/dev/fd/1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kSmallCsv);
  EXPECT_EQ(dir.names(), before);
}

// A link is replaced by the new file; what it led to stays as it was.
TEST_F(Tool, AnOutputThatIsALinkIsReplacedNotWrittenThrough) {
  Scratch outside;
  outside.put("victim", "victim's own bytes");
  ASSERT_EQ(symlink(outside.path("victim").c_str(), dir.path("LINK.CSV").c_str()), 0);
  ASSERT_EQ(symlink(outside.path("made").c_str(), dir.path("NOWHERE.CSV").c_str()), 0);
  for (const std::string out : {"LINK.CSV", "NOWHERE.CSV"}) {
    EXPECT_EQ(run({"-o", out}).status, 0) << out;
    struct stat st;
    ASSERT_EQ(lstat(dir.path(out).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << out;
    EXPECT_EQ(dir.get(out), kSmallCsv);
  }
  EXPECT_EQ(outside.names(), std::vector<std::string>{"victim"});
  EXPECT_EQ(outside.get("victim"), "victim's own bytes");
}

TEST_F(Tool, CommandLine) {
  Ran r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("Usage: disklore-export ")) << r.out;
  EXPECT_EQ(r.err, "");
  r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "disklore-export (DISKLORE) " DISKLORE_VERSION "\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case wrong[] = {
      {{"--xml"}, "unknown option --xml"},
      {{"-o"}, "-o needs a file name"},
      {{"A.DIR", "B.DIR"}, "more than one database file: B.DIR"},
      // FILES.BBS has a format of its own, whatever the order.
      {{"--files-bbs", "--json"}, "--files-bbs takes no --json"},
      {{"--csv", "--files-bbs", "A.DIR"}, "--files-bbs takes no --csv"},
  };
  for (const Case& c : wrong) {
    r = run(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "disklore-export: " + c.message + "\nTry 'disklore-export --help'.\n");
    EXPECT_EQ(r.out, "");
  }
  // A name that begins with a dash, after "--".
  dir.put("-X.DIR", good);
  EXPECT_EQ(run({"--", "-X.DIR"}).out, kSmallCsv);
}

}  // namespace
}  // namespace disklore::test
