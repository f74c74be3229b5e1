// disklore-diff --sums, the real program over two catalogues and the
// checksums files beside them (written here as the text they are): a file
// is its bytes, so a renamed file moved and a file of the same stamp but
// other bytes changed; without --sums, the names and stamps alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/diff_fixture.h"
#include "export/run_tool.h"

namespace disklore::test {
namespace {

const std::string kDiff = DISKLORE_DIFF_BINARY;

DFile file(std::string path, std::string name, std::string ext) {
  DFile f;
  f.path = std::move(path);
  f.name = std::move(name);
  f.ext = std::move(ext);
  return f;
}

// The checksums file's line of a file of disk WORK as DFile makes it,
// its SHA-1 forty times `digit`; a backslash is written \\.
std::string sum_line(const std::string& path, const std::string& name, char digit) {
  std::string escaped;
  for (char c : path) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "file\tWORK\t" + escaped + "\t" + name + "\t100\t1993-01-02\t10:30:00\t\t\t" +
         std::string(40, digit) + "\n";
}

struct Side {
  std::vector<DFile> files;
  std::vector<char> sha1;  // each file's digit
};

struct Case {
  const char* what;
  Side before, after;
  std::string with_sums;     // the changes read back: "change path name old_path differs"
  std::string without_sums;  // the same without --sums
};

const std::vector<Case> kCases = {
    {"renamed into another folder, the same bytes: moved",
     {{file("\\", "OLD", "TXT")}, {'a'}},
     {{file("\\DOCS", "NEW", "TXT")}, {'a'}},
     "moved \\DOCS NEW \\ - OLD\n",
     "removed \\ OLD - - -\nadded \\DOCS NEW - - -\n"},
    {"moved with its name and stamp, other bytes: removed and added",
     {{file("\\", "X", "TXT")}, {'a'}},
     {{file("\\DOCS", "X", "TXT")}, {'b'}},
     "removed \\ X - - -\nadded \\DOCS X - - -\n",
     "moved \\DOCS X \\ - -\n"},
    {"the same size, date and time, other bytes: changed",
     {{file("\\", "X", "TXT")}, {'a'}},
     {{file("\\", "X", "TXT")}, {'b'}},
     "changed \\ X - sha1 -\n",
     ""},
    {"two new copies of the bytes: no move",
     {{file("\\", "X", "TXT")}, {'a'}},
     {{file("\\A", "Y", "TXT"), file("\\B", "Z", "TXT")}, {'a', 'a'}},
     "removed \\ X - - -\nadded \\A Y - - -\nadded \\B Z - - -\n",
     "removed \\ X - - -\nadded \\A Y - - -\nadded \\B Z - - -\n"},
};

const char kShow[] =
    "import json, sys\n"
    "for line in open(sys.argv[1]):\n"
    "    o = json.loads(line)\n"
    "    if 'name' not in o: continue\n"
    "    print(o['change'], o['path'], o['name'], o.get('old_path', '-'), o.get('differs', '-'),\n"
    "          o.get('old_name', '-'))\n";

struct DiffSums : ::testing::Test {
  void put(const std::string& name, const Side& s) {
    dir.put(name, catalogue_bytes({{"WORK", s.files}}));
    std::string sums = "DISKLORE CHECKSUMS 1\n";
    for (size_t k = 0; k < s.files.size(); ++k) {
      const DFile& f = s.files[k];
      sums += sum_line(f.path, f.name + "." + f.ext, s.sha1[k]);
    }
    dir.put(name + ".SUM", sums);
  }
  Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), kDiff);
    return dir.run(args);
  }
  std::string changes(const std::string& json) {
    dir.put("out.json", json);
    dir.put("show.py", kShow);
    Ran r = dir.run({"python3", dir.path("show.py"), dir.path("out.json")});
    EXPECT_EQ(r.err, "");
    return r.out;
  }
  Scratch dir;
};

TEST_F(DiffSums, FilesAreTheirBytes) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    put("OLD.DIR", c.before);
    put("NEW.DIR", c.after);
    Ran with = run({"--sums", "--json", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
    EXPECT_EQ(with.status, c.with_sums.empty() ? 0 : 1) << with.err;
    EXPECT_EQ(changes(with.out), c.with_sums);
    Ran without = run({"--json", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
    EXPECT_EQ(without.status, c.without_sums.empty() ? 0 : 1) << without.err;
    EXPECT_EQ(changes(without.out), c.without_sums);
  }
}

TEST_F(DiffSums, TheListingAndTheCsvGiveTheSha1s) {
  put("OLD.DIR", {{file("\\", "X", "TXT")}, {'a'}});
  put("NEW.DIR", {{file("\\", "X", "TXT")}, {'b'}});
  Ran r = run({"--sums", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "~  X        TXT      100   1/ 2/93  10:30:00  WORK        Root  was sha1 " +
                       std::string(40, 'a') + "\n");
  Ran csv = run({"--sums", "--csv", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
  EXPECT_NE(csv.out.find(",old_sha1,new_sha1,old_name,old_ext\r\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("," + std::string(40, 'a') + "," + std::string(40, 'b') + ",,\r\n"),
            std::string::npos)
      << csv.out;
  Ran plain = run({"--csv", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
  EXPECT_EQ(plain.out.find("sha1"), std::string::npos) << "no checksum columns without --sums";
}

TEST_F(DiffSums, ADamagedOrMissingChecksumsFileIsTrouble) {
  put("OLD.DIR", {{file("\\", "OLD", "TXT")}, {'a'}});
  put("NEW.DIR", {{file("\\DOCS", "NEW", "TXT")}, {'a'}});
  dir.put("NEW.DIR.SUM", "DISKLORE CHECKSUMS 1\n" + sum_line("\\DOCS", "NEW.TXT", 'a') +
                             "file\tWORK\t\\\tNOPE.TXT\t100\t1993-01-02\t10:30:00\t\t\tzz\n");
  Ran r = run({"--sums", "--json", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("NEW.DIR.SUM line 3: "), std::string::npos) << r.err;
  EXPECT_EQ(changes(r.out), "moved \\DOCS NEW \\ - OLD\n") << "the other lines still count";
  Ran listing = run({"--sums", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
  EXPECT_NE(
      listing.out.find(">  NEW      TXT      100   1/ 2/93  10:30:00  WORK        \\DOCS  from "
                       "Root, was OLD.TXT\n"),
      std::string::npos)
      << listing.out;
  std::remove(dir.path("OLD.DIR.SUM").c_str());
  Ran missing = run({"--sums", dir.path("OLD.DIR"), dir.path("NEW.DIR")});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("--sums: cannot read " + dir.path("OLD.DIR.SUM")), std::string::npos)
      << missing.err;
}

}  // namespace
}  // namespace disklore::test
