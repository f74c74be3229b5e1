// The real disklore-find over catalogues with their checksums files
// (written here as the text they are): the checksum criteria, --same-as
// against the checksums sha1sum and md5sum give, the duplicates split by
// content and grouped by it, and a damaged checksums file. The records
// are read back by Python's json module.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "diff/diff_fixture.h"
#include "export/run_tool.h"

namespace disklore::test {
namespace {

const std::string kFind = DISKLORE_FIND_BINARY;

// "hello\n", as sha1sum, md5sum and zlib give it.
const std::string kHelloSha1 = "f572d396fae9206628714fb2ce00f72e94f2258f";
const std::string kHelloMd5 = "b1946ac92492d2347c6235b4d2611184";
const std::string kHelloCrc = "363a3020";

std::string sha(char c) {
  return std::string(40, c);
}

DFile file(std::string path, std::string name, std::string ext, uint32_t size) {
  DFile f;
  f.path = std::move(path);
  f.name = std::move(name);
  f.ext = std::move(ext);
  f.size = size;
  return f;
}

std::string escaped(const std::string& path) {
  std::string s;
  for (char c : path) s += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return s;
}

// A file's line of the checksums file, DFile's date and time.
std::string line(const std::string& disk, const DFile& f, const std::string& crc,
                 const std::string& md5, const std::string& sha1) {
  return "file\t" + disk + "\t" + escaped(f.path) + "\t" + f.name + (f.ext.empty() ? "" : ".") +
         f.ext + "\t" + std::to_string(f.size) + "\t1993-01-02\t10:30:00\t" + crc + "\t" + md5 +
         "\t" + sha1 + "\n";
}

const char kVersion[] = "DISKLORE CHECKSUMS 1\n";

// What the hits are, one line each: catalogue disk path name ext.
const char kShowHits[] =
    "import json, os, sys\n"
    "for l in open(sys.argv[1]):\n"
    "    o = json.loads(l)\n"
    "    print(os.path.basename(o['catalogue']), o['disk'], o['path'] or '-', o['name'],\n"
    "          o['ext'] or '-')\n";

// What the duplicates are: a line a group, its places after it.
const char kShowGroups[] =
    "import json, os, sys\n"
    "for l in open(sys.argv[1]):\n"
    "    g = json.loads(l)\n"
    "    assert isinstance(g['same_bytes'], bool)\n"
    "    print(g['name'], g['copies'], g['wasted'], g['same_bytes'])\n"
    "    for p in g['places']:\n"
    "        print(' ', os.path.basename(p['catalogue']), p['disk'], p['path'],\n"
    "              p.get('name', ''))\n";

struct SumShelf : ::testing::Test {
  SumShelf() {
    std::filesystem::create_directories(dir.path("shelf"));
    std::filesystem::create_directories(dir.path("bigdir"));
    const DFile hello = file("\\", "HELLO", "TXT", 6), game = file("\\", "GAME", "EXE", 100),
                notes = file("\\DOCS", "NOTES", "TXT", 100), copy = file("\\", "COPY", "BIN", 6),
                other = file("\\", "OTHER", "EXE", 100), hi = file("\\", "HI", "TXT", 6),
                lie = file("\\", "LIE", "TXT", 6);
    dir.put("shelf/A.DIR", catalogue_bytes({{"ONE", {hello, game, notes}}, {"TWO", {copy, game}}}));
    dir.put("shelf/A.DIR.SUM",
            std::string(kVersion) + "image\tONE\t\tONE.IMG\t1474560\t\t\tdddddddd\t" +
                std::string(32, 'd') + "\t" + sha('d') + "\n" +
                line("ONE", hello, kHelloCrc, kHelloMd5, kHelloSha1) +
                line("ONE", game, "", "", sha('a')) + line("ONE", notes, "cccccccc", "", "") +
                line("TWO", copy, kHelloCrc, kHelloMd5, kHelloSha1) +
                line("TWO", game, "", "", sha('b')));
    dir.put("shelf/B.DIR", catalogue_bytes({{"THREE", {game, other, hi, lie}}}));
    dir.put("shelf/B.DIR.SUM", std::string(kVersion) + line("THREE", game, "", "", sha('a')) +
                                   line("THREE", other, "", "", sha('a')) +
                                   line("THREE", hi, kHelloCrc, "", "") +
                                   line("THREE", lie, kHelloCrc, "", sha('e')));
    dir.put("shelf/C.DIR", catalogue_bytes({{"FOUR", {game}}}));
    dir.put("hello", "hello\n");
    dir.put("show_hits.py", kShowHits);
    dir.put("show_groups.py", kShowGroups);
  }
  Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), kFind);
    return dir.run(args);
  }
  std::string read(const char* script, const std::string& json) {
    dir.put("out.json", json);
    Ran r = dir.run({"python3", dir.path(script), dir.path("out.json")});
    EXPECT_EQ(r.err, "");
    return r.out;
  }
  Scratch dir;
};

struct Criterion {
  std::vector<std::string> args;
  std::string hits;
};

TEST_F(SumShelf, TheChecksumCriteria) {
  const std::string a_hits =
      "A.DIR ONE \\ GAME EXE\nB.DIR THREE \\ GAME EXE\nB.DIR THREE \\ OTHER EXE\n";
  const std::vector<Criterion> cases = {
      {{"--sha1", sha('a')}, a_hits},
      {{"--sha1=" + std::string(40, 'A')}, a_hits},
      {{"--sha1", sha('a'), "--name", "OTHER.*"}, "B.DIR THREE \\ OTHER EXE\n"},
      {{"--sha1", sha('a'), "--sort", "-1"},
       "B.DIR THREE \\ OTHER EXE\nA.DIR ONE \\ GAME EXE\nB.DIR THREE \\ GAME EXE\n"},
      {{"--crc32", "CCCCCCCC"}, "A.DIR ONE \\DOCS NOTES TXT\n"},
      {{"--md5", kHelloMd5}, "A.DIR ONE \\ HELLO TXT\nA.DIR TWO \\ COPY BIN\n"},
      {{"--md5", kHelloMd5, "--crc32", "00000000"}, ""},
      // HI.TXT has the CRC32 alone; LIE.TXT has it too but another SHA-1.
      {{"--same-as", dir.path("hello")},
       "A.DIR ONE \\ HELLO TXT\nA.DIR TWO \\ COPY BIN\nB.DIR THREE \\ HI TXT\n"},
      {{"--same-as", dir.path("hello"), "--disk", "TWO"}, "A.DIR TWO \\ COPY BIN\n"},
      // A disk's image, by the disk read from it.
      {{"--sha1", sha('d')}, "A.DIR ONE - ONE.IMG -\n"},
  };
  for (const Criterion& c : cases) {
    SCOPED_TRACE(c.args.front() + " " + c.args.back());
    std::vector<std::string> args = c.args;
    args.push_back("--json");
    args.push_back(dir.path("shelf"));
    Ran r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read("show_hits.py", r.out), c.hits);
  }
  Ran listing = run({"--sha1", sha('d'), dir.path("shelf")});
  EXPECT_EQ(listing.out.substr(listing.out.find('\n') + 1),
            dir.path("shelf/A.DIR") + "  image ONE.IMG  1474560 bytes  disk ONE\n");
}

// The records of a search that read the checksums files end in each hit's
// three checksums, as the export's file records do: unsorted, sorted by
// compact keys (the hits read again) and by keys held with the records;
// an image's record too.
TEST_F(SumShelf, TheRecordsCarryTheChecksums) {
  const std::string cat = dir.path("shelf/A.DIR");
  const std::string sums = "," + kHelloCrc + "," + kHelloMd5 + "," + kHelloSha1 + "\r\n";
  const std::string hello = cat + ",ONE,\\,HELLO,TXT,6,1993-01-02,10:30:00,,";
  const std::string copy = cat + ",TWO,\\,COPY,BIN,6,1993-01-02,10:30:00,,";
  const std::string header =
      "catalogue,disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n";
  for (const std::vector<std::string>& sort :
       {std::vector<std::string>{}, {"--sort", "-1"}, {"--sort", "-1,2,3"}}) {
    std::vector<std::string> args = {"--md5", kHelloMd5, "--csv"};
    args.insert(args.end(), sort.begin(), sort.end());
    args.push_back(dir.path("shelf"));
    Ran r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, header + hello + sums + copy + sums) << args.size();
  }
  Ran json = run({"--sha1", sha('a'), "--name", "OTHER.*", "--json", dir.path("shelf")});
  EXPECT_NE(json.out.find(R"("comment":null,"crc32":null,"md5":null,"sha1":")" + sha('a') + "\"}"),
            std::string::npos)
      << json.out;
  Ran image = run({"--sha1", sha('d'), "--csv", dir.path("shelf")});
  EXPECT_EQ(image.out, header + cat + ",ONE,,ONE.IMG,,1474560,,,,,dddddddd," +
                           std::string(32, 'd') + "," + sha('d') + "\r\n");
}

TEST_F(SumShelf, SameAsReadsTheFileAsSha1sumAndMd5sumDo) {
  std::string bytes;
  for (uint32_t i = 0; bytes.size() < 3'000'017; ++i)
    bytes.push_back(static_cast<char>(i * 7919 >> 5));
  dir.put("big", bytes);
  const std::string sha1 = dir.run({"sha1sum", dir.path("big")}).out.substr(0, 40);
  const std::string md5 = dir.run({"md5sum", dir.path("big")}).out.substr(0, 32);
  const DFile big = file("\\", "BIG", "DAT", static_cast<uint32_t>(bytes.size()));
  const DFile other = file("\\", "OTHER", "DAT", static_cast<uint32_t>(bytes.size()));
  dir.put("bigdir/BIG.DIR", catalogue_bytes({{"BIG", {big, other}}}));
  dir.put("bigdir/BIG.DIR.SUM",
          std::string(kVersion) + line("BIG", big, "", md5, "") + line("BIG", other, "", "", sha1));
  Ran r = run({"--same-as", dir.path("big"), "--json", dir.path("bigdir")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("show_hits.py", r.out), "BIG.DIR BIG \\ BIG DAT\nBIG.DIR BIG \\ OTHER DAT\n");
}

TEST_F(SumShelf, AWrongChecksumIsAWrongCommandLine) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{"--sha1", "abc"}, "--sha1 takes 40 hex digits: abc"},
      {{"--md5", std::string(32, 'g')}, "--md5 takes 32 hex digits: " + std::string(32, 'g')},
      {{"--crc32", "123456789"}, "--crc32 takes 8 hex digits: 123456789"},
      {{"--crc32"}, "--crc32 needs a value"},
      {{"--same-as"}, "--same-as needs a value"},
      {{"--by-content"}, "--by-content goes with --duplicates"},
  };
  for (const auto& [args, message] : wrong) {
    Ran r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "disklore-find: " + message + "\nTry 'disklore-find --help'.\n");
  }
  Ran missing = run({"--same-as", dir.path("nothing"), dir.path("shelf")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read " + dir.path("nothing")), std::string::npos);
  Ran folder = run({"--same-as", dir.path("shelf"), dir.path("shelf")});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.err, "disklore-find: --same-as: " + dir.path("shelf") + " is not a file\n");
  EXPECT_EQ(folder.out, "");
}

TEST_F(SumShelf, DuplicatesAreSplitByTheirBytes) {
  Ran r = run({"--duplicates", "--json", dir.path("shelf")});
  EXPECT_EQ(r.status, 0) << r.err;
  // GAME.EXE of one stamp: two of SHA-1 a, one of b and one without
  // checksums, which go apart.
  EXPECT_EQ(read("show_groups.py", r.out),
            "GAME 2 100 True\n"
            "  A.DIR ONE \\ \n"
            "  B.DIR THREE \\ \n"
            "GAME 2 0 False\n"
            "  A.DIR TWO \\ \n"
            "  C.DIR FOUR \\ \n");
  Ran listing = run({"--duplicates", dir.path("shelf")});
  EXPECT_NE(listing.out.find("2 copies of the same bytes, 100 bytes in the copies but one\n"),
            std::string::npos)
      << listing.out;
  EXPECT_NE(listing.out.find("2 files of this name, size and date with other bytes\n"),
            std::string::npos);
  // Without the checksums files, the four are one group, as before.
  for (const char* s : {"shelf/A.DIR.SUM", "shelf/B.DIR.SUM"}) std::remove(dir.path(s).c_str());
  Ran plain = run({"--duplicates", "--json", dir.path("shelf")});
  EXPECT_EQ(read("show_groups.py", plain.out),
            "GAME 4 300 False\n"
            "  A.DIR ONE \\ \n"
            "  A.DIR TWO \\ \n"
            "  B.DIR THREE \\ \n"
            "  C.DIR FOUR \\ \n");
}

TEST_F(SumShelf, DuplicatesByContentWhateverTheirNames) {
  Ran r = run({"--duplicates", "--by-content", "--json", dir.path("shelf")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("show_groups.py", r.out),
            "GAME 3 200 True\n"
            "  A.DIR ONE \\ GAME\n"
            "  B.DIR THREE \\ GAME\n"
            "  B.DIR THREE \\ OTHER\n"
            "HELLO 2 6 True\n"
            "  A.DIR ONE \\ HELLO\n"
            "  A.DIR TWO \\ COPY\n");
  Ran listing = run({"--duplicates", "--by-content", dir.path("shelf")});
  EXPECT_NE(listing.out.find("OTHER    EXE      100"), std::string::npos) << listing.out;
}

TEST_F(SumShelf, ADamagedChecksumsFileIsNamedAndTheRestKept) {
  const DFile game = file("\\", "GAME", "EXE", 100), other = file("\\", "OTHER", "EXE", 100);
  dir.put("shelf/B.DIR.SUM", std::string(kVersion) + line("THREE", game, "", "", sha('a')) +
                                 line("THREE", other, "", "", "12345") +
                                 line("THREE", file("\\", "GONE", "EXE", 1), "", "", sha('a')));
  Ran r = run({"--sha1", sha('a'), "--json", dir.path("shelf")});
  EXPECT_EQ(r.status, 1);
  const std::string sum = dir.path("shelf/B.DIR.SUM");
  EXPECT_EQ(r.err, "disklore-find: " + sum + " line 3: the SHA-1 is not 40 hex digits\n" +
                       "disklore-find: " + sum + " line 4: no file of the catalogue matches it\n");
  EXPECT_EQ(read("show_hits.py", r.out), "A.DIR ONE \\ GAME EXE\nB.DIR THREE \\ GAME EXE\n");
  // A search that needs no checksums reads no checksums file.
  Ran names = run({"--name", "GAME.*", dir.path("shelf")});
  EXPECT_EQ(names.status, 0);
  EXPECT_EQ(names.err, "");
}

}  // namespace
}  // namespace disklore::test
