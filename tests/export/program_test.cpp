// The real disklore-export, run as a user runs it: what it writes, its
// exit status and its one message, and never a partial output file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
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
  Ran run(std::vector<std::string> args, const std::string& stdout_to = "") {
    args.insert(args.begin(), kExport);
    return dir.run(args, stdout_to);
  }
  Scratch dir;
  std::string good;
};

const char kSmallCsv[] =
    "disk,path,name,ext,size,date,time,category,comment\r\n"
    "WORK,\\,README,,1234,2026-12-01,10:30:00,,\r\n"
    "WORK,\\GAMES,PLAY,EXE,100000,1990-01-15,23:59:58,,fun\r\n";

TEST_F(Tool, WritesTheFilesAsCsvByDefaultFromDisklorDir) {
  Ran r = run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kSmallCsv);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(run({"--csv", "--files", "DISKLORE.DIR"}).out, kSmallCsv);
  EXPECT_EQ(run({"--disks", "--json"}).out,
            "{\"name\":\"WORK\",\"free\":1024,\"total\":362496,\"files\":2,\"subdirectories\":1,"
            "\"indexed\":\"2026-12-22\",\"bootable\":false}\n");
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
      {"EMPTY.DIR", "EMPTY.DIR is damaged: error reading database, nv, ns, nf = -1, -1, -1"},
      {"TEXT.DIR", "TEXT.DIR is not a DISKLORE database"},
      {"CUT.DIR", "CUT.DIR is damaged: error reading database, nv, ns, nf = 0, 1, 1"},
      {"BADDISK.DIR", "BADDISK.DIR is damaged: error reading database, nv, ns, nf = 0, 1, 0"},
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
}

TEST_F(Tool, AnOutputThatCannotBeWrittenFails) {
  Ran r = run({"-o", "NO/SUCH/FOLDER.CSV"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "disklore-export: cannot write NO/SUCH/FOLDER.CSV: No such file or directory\n");
  r = run({}, "/dev/full");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "disklore-export: cannot write the standard output\n");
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
