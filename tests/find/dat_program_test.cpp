// The real disklore-find with --dat over a catalogue and its checksums:
// DATs in both forms, zipped by zip as they are downloaded, the document
// type real DATs name; known, bad, unknown and missing, in the listing and
// read back by Python from CSV and JSON; and the DATs it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/run_tool.h"
#include "find/read_back.h"
#include "find/shelf.h"

namespace disklore::test {
namespace {

const std::string kFind = DISKLORE_FIND_BINARY;

// Checksums of the files of build_work, as the .SUM beside the catalogue
// keeps them.
const std::string kGameOne[] = {"1a2b3c4d", "00112233445566778899aabbccddeeff",
                                "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c"};
const std::string kReadme[] = {"deadbeef", "ffeeddccbbaa99887766554433221100",
                               "a1b2c3d4e5f60718293a4b5c6d7e8f9012345678"};
const std::string kNotes[] = {"01020304", "0102030405060708090a0b0c0d0e0f10",
                              "1111111111111111111111111111111111111111"};
const std::string kImage[] = {"cafef00d", "abababababababababababababababab",
                              "2222222222222222222222222222222222222222"};

std::string sum_line(const std::string& kind, const std::string& disk, const std::string& path,
                     const std::string& name, const std::string& size, const std::string& date,
                     const std::string& time, const std::string (&sums)[3]) {
  return kind + "\t" + disk + "\t" + path + "\t" + name + "\t" + size + "\t" + date + "\t" + time +
         "\t" + sums[0] + "\t" + sums[1] + "\t" + sums[2] + "\n";
}

std::string work_sums() {
  return "DISKLORE CHECKSUMS 1\n" +
         sum_line("image", "WORK", "", "work.img", "368640", "", "", kImage) +
         sum_line("file", "WORK", "\\\\GAMES", "GAMEONE.EXE", "100000", "1990-01-15", "23:59:58",
                  kGameOne) +
         sum_line("file", "WORK", "\\\\", "README", "1234", "1991-12-31", "10:30:00", kReadme) +
         sum_line("file", "WORK", "\\\\GAMES", "NOTES.TXT", "77", "1985-07-03", "10:31:20", kNotes);
}

// A DAT in the XML form, with the document type real DATs carry: GAMEONE
// as it is, README under its name with other bytes, the image, and a set
// nothing on the shelf is.
std::string xml_dat() {
  return "<?xml version=\"1.0\"?>\n"
         "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
         "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
         "<datafile>\n"
         "\t<header>\n\t\t<name>DOS Games</name>\n\t</header>\n"
         "\t<game name=\"Game One (1990)\">\n"
         "\t\t<rom name=\"GAMEONE.EXE\" size=\"100000\" crc=\"" +
         kGameOne[0] + "\" md5=\"" + kGameOne[1] + "\" sha1=\"" + kGameOne[2] +
         "\"/>\n"
         "\t\t<rom name=\"readme\" size=\"1234\" crc=\"0badf00d\"/>\n"
         "\t</game>\n"
         "\t<game name=\"Work Disk (1991)\">\n"
         "\t\t<rom name=\"Work Disk (1991).img\" size=\"368640\" crc=\"" +
         kImage[0] + "\" sha1=\"" + kImage[2] +
         "\"/>\n"
         "\t</game>\n"
         "\t<game name=\"Lost Game (1989)\">\n"
         "\t\t<rom name=\"LOST.EXE\" size=\"5\" crc=\"00000005\"/>\n"
         "\t</game>\n"
         "</datafile>\n";
}

// A DAT in the text form that knows NOTES.TXT by its CRC-32 and size alone.
std::string text_dat() {
  return "clrmamepro (\n\tname \"Letters\"\n)\n\n"
         "game (\n\tname \"Letters 1985\"\n\trom ( name NOTES.TXT size 77 crc " +
         kNotes[0] + " )\n)\n";
}

struct DatShelf : ::testing::Test {
  DatShelf() {
    dir.put("WORK.DIR", catalogue_bytes(build_work));
    dir.put("WORK.DIR.SUM", work_sums());
    dir.put("games.dat", xml_dat());
    dir.put("letters.dat", text_dat());
  }
  Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), kFind);
    return dir.run(args);
  }
  std::string read_back(const std::string& kind, const std::string& text) {
    return test::read_back(dir, kind, text);
  }
  Scratch dir;
};

TEST_F(DatShelf, KnownBadAndUnknownFromBothFormsZipped) {
  ASSERT_EQ(dir.run({"zip", "-q", "-9", "games.zip", "games.dat"}).status, 0);
  Ran r = run({"--dat", "games.zip", "--dat", "letters.dat", "WORK.DIR"});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Status   Catalogue  Disk volume:File  DAT > set > entry\n"
            "known    WORK.DIR  WORK:work.img (image)  DOS Games > Work Disk (1991) > Work Disk "
            "(1991).img\n"
            "known    WORK.DIR  WORK:\\GAMES\\GAMEONE.EXE  DOS Games > Game One (1990) > "
            "GAMEONE.EXE\n"
            "bad      WORK.DIR  WORK:\\README  DOS Games > Game One (1990) > readme\n"
            "known    WORK.DIR  WORK:\\GAMES\\NOTES.TXT  Letters > Letters 1985 > NOTES.TXT\n");
  Ran csv = run({"--dat", "games.zip", "--csv", "WORK.DIR"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(read_back("csv", csv.out),
            "status|dat|set|entry|catalogue|disk|path|name\n"
            "known|DOS Games|Work Disk (1991)|Work Disk (1991).img|WORK.DIR|WORK||work.img\n"
            "known|DOS Games|Game One (1990)|GAMEONE.EXE|WORK.DIR|WORK|\\GAMES|GAMEONE.EXE\n"
            "bad|DOS Games|Game One (1990)|readme|WORK.DIR|WORK|\\|README\n"
            "unknown||||WORK.DIR|WORK|\\GAMES|NOTES.TXT\n");
}

// A line of the .SUM that is damaged or that no record matches is dropped
// with the loader's notice, the others still matched, and the status is 1.
// A disk's images: when one is known (the image inside its container),
// the others are its packing, not unknown dumps.
TEST_F(DatShelf, DroppedLinesAreToldAndADisksPackingIsNotUnknown) {
  const std::string zipped[] = {"00000000", "", ""};
  std::string sums = work_sums();
  sums.insert(sums.find("file\t"),
              sum_line("image", "WORK", "", "work.zip", "1000", "", "", zipped) +
                  sum_line("image", "GONE", "", "gone.img", "1", "", "", zipped));
  sums += "file\tWORK\t\\\\\tREADME\t1234\t1991-12-31\t10:30:00\tnothex!!\t\t\n";
  sums += sum_line("file", "WORK", "\\\\", "NOSUCH.TXT", "1", "1991-12-31", "10:30:00", kNotes);
  dir.put("WORK.DIR.SUM", sums);
  Ran r = run({"--dat", "games.dat", "--csv", "WORK.DIR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "disklore-find: WORK.DIR.SUM line 4: no disk of the catalogue matches it, dropped\n"
            "disklore-find: WORK.DIR.SUM line 8: the CRC32 is not 8 hex digits, dropped\n"
            "disklore-find: WORK.DIR.SUM line 9: no file of the catalogue matches it, dropped\n");
  EXPECT_EQ(read_back("csv", r.out),
            "status|dat|set|entry|catalogue|disk|path|name\n"
            "known|DOS Games|Work Disk (1991)|Work Disk (1991).img|WORK.DIR|WORK||work.img\n"
            "known|DOS Games|Game One (1990)|GAMEONE.EXE|WORK.DIR|WORK|\\GAMES|GAMEONE.EXE\n"
            "bad|DOS Games|Game One (1990)|readme|WORK.DIR|WORK|\\|README\n"
            "unknown||||WORK.DIR|WORK|\\GAMES|NOTES.TXT\n");
}

// The lines of a .SUM in any order go to the same files: each by its key.
TEST_F(DatShelf, LinesOutOfCatalogueOrderFindTheirFiles) {
  const std::string in_order = run({"--dat", "games.dat", "--csv", "WORK.DIR"}).out;
  dir.put("WORK.DIR.SUM", "DISKLORE CHECKSUMS 1\n" +
                              sum_line("file", "WORK", "\\\\GAMES", "NOTES.TXT", "77", "1985-07-03",
                                       "10:31:20", kNotes) +
                              sum_line("file", "WORK", "\\\\", "README", "1234", "1991-12-31",
                                       "10:30:00", kReadme) +
                              sum_line("file", "WORK", "\\\\GAMES", "GAMEONE.EXE", "100000",
                                       "1990-01-15", "23:59:58", kGameOne) +
                              sum_line("image", "WORK", "", "work.img", "368640", "", "", kImage));
  Ran r = run({"--dat", "games.dat", "--csv", "WORK.DIR"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto sorted_lines = [](const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_EQ(sorted_lines(r.out), sorted_lines(in_order));
  EXPECT_EQ(sorted_lines(r.out).size(), 5u);
}

// Two copies of one file in one folder (an appended tarball): the n-th
// line of their key is the n-th copy's, a copy without checksums before
// one with them keeping its count with a line of none.
void build_twins(Context& ctx) {
  add_disk(ctx, "TWINS      ", 362496, 1024, 2, 0, pack_date(1991, 3, 15), 'N');
  add_file(ctx, {"NOTES", "TXT", pack_date(1985, 7, 3), pack_time(10, 31, 20), 77, 0, 0,
                 "the first copy", std::nullopt});
  add_file(ctx, {"NOTES", "TXT", pack_date(1985, 7, 3), pack_time(10, 31, 20), 77, 0, 0,
                 std::nullopt, std::nullopt});
}

TEST_F(DatShelf, TheNthLineOfAKeyIsTheNthFilesOfIt) {
  dir.put("TWINS.DIR", catalogue_bytes(build_twins));
  const std::string none[] = {"", "", ""};
  const std::string line =
      sum_line("file", "TWINS", "\\\\", "NOTES.TXT", "77", "1985-07-03", "10:31:20", kNotes);
  struct Case {
    const char* name;
    std::string sums;
    bool first_known;
  };
  for (const Case& c :
       {Case{"the second copy's, after the first's of none",
             sum_line("file", "TWINS", "\\\\", "NOTES.TXT", "77", "1985-07-03", "10:31:20", none) +
                 line,
             false},
        Case{"one line: the first copy's", line, true}}) {
    SCOPED_TRACE(c.name);
    dir.put("TWINS.DIR.SUM", "DISKLORE CHECKSUMS 1\n" + c.sums);
    // --commented: the first copy alone.
    Ran r = run({"--dat", "letters.dat", "--commented", "--csv", "TWINS.DIR"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("status,dat,set,entry,catalogue,disk,path,name\r\n") +
                         (c.first_known ? "known,Letters,Letters 1985,NOTES.TXT,TWINS.DIR,TWINS,\\,"
                                          "NOTES.TXT\r\n"
                                        : ""));
    Ran all = run({"--dat", "letters.dat", "--csv", "TWINS.DIR"});
    EXPECT_EQ(all.out.find("known,"), all.out.rfind("known,")) << all.out;
  }
}

TEST_F(DatShelf, MissingListsTheEntriesNothingIs) {
  Ran r = run({"--dat", "games.dat", "--missing", "--json", "WORK.DIR"});
  EXPECT_EQ(r.status, 0) << r.err;
  // README's dump is bad: its entry is still missing.
  EXPECT_EQ(read_back("json", r.out),
            "missing|DOS Games|Game One (1990)|readme|-|-|-|-\n"
            "missing|DOS Games|Lost Game (1989)|LOST.EXE|-|-|-|-\n");
}

TEST_F(DatShelf, ARefusedDatIsNamedWithItsLineAndTheOthersAreUsed) {
  dir.put("evil.dat",
          "<?xml version=\"1.0\"?>\n<!DOCTYPE datafile [\n<!ENTITY a \"aaaaaaaa\">\n]>\n"
          "<datafile/>\n");
  dir.put("short.dat", "game ( name x\n rom ( name x size 1 crc 1234 ) )\n");
  dir.put("empty.dat", "");
  Ran r = run({"--dat", "evil.dat", "--dat", "short.dat", "--dat", "nope.dat", "--dat", "empty.dat",
               "--dat", "letters.dat", "--csv", "WORK.DIR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "disklore-find: evil.dat line 3: an entity declaration (\"a\"): entities are refused\n"
            "disklore-find: short.dat line 2: the crc of \"x\" is not 8 hex digits\n"
            "disklore-find: cannot read nope.dat: No such file or directory\n"
            "disklore-find: empty.dat: holds no DAT: it is empty\n");
  EXPECT_NE(r.out.find("known,Letters,Letters 1985,NOTES.TXT,WORK.DIR,WORK,\\GAMES,NOTES.TXT"),
            std::string::npos)
      << r.out;
  // A wrong command line.
  EXPECT_EQ(run({"--missing", "WORK.DIR"}).status, 2);
  EXPECT_EQ(run({"--dat", "letters.dat", "--duplicates", "WORK.DIR"}).status, 2);
}

}  // namespace
}  // namespace disklore::test
