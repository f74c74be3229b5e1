// The real disklore-find, run as a user runs it over a folder of
// catalogues: what it finds, its messages and exit status, and its CSV and
// JSON read back by Python.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "export/kill_race.h"
#include "export/run_tool.h"
#include "find/read_back.h"
#include "find/shelf.h"

namespace disklore::test {
namespace {

const std::string kFind = DISKLORE_FIND_BINARY;

struct Shelf : ::testing::Test {
  Shelf() {
    std::filesystem::create_directories(dir.path("shelf/sub"));
    dir.put("shelf/WORK.DIR", catalogue_bytes(build_work));
    dir.put("shelf/sub/GAMES.BAK", catalogue_bytes(build_games));
    dir.put("shelf/sub/OLD.CAT", version1_bytes());
    dir.put("shelf/notes.txt", "no catalogue\n");
  }
  Ran run(std::vector<std::string> args) {
    args.insert(args.begin(), kFind);
    return dir.run(args);
  }
  // The records of a CSV or JSON output as Python reads them.
  std::string read_back(const std::string& kind, const std::string& text) {
    return test::read_back(dir, kind, text);
  }
  Scratch dir;
};

TEST_F(Shelf, AFolderIsSearchedByContentBackupsIncluded) {
  Ran r = run({"--name", "GAME*.*", "shelf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(
      r.out,
      "Catalogue  File name      Size     Last updated     Disk volume Subdirectory\n"
      "shelf/WORK.DIR  GAMEONE  EXE   100000   1/15/90  23:59:58  WORK        \\GAMES  a fun "
      "game  (GAMES)\n"
      "shelf/WORK.DIR  GAMETWO  COM     5000   6/ 1/92   0:00:00  WORK2       Root    (games)\n"
      "shelf/sub/GAMES.BAK  GAMEONE  EXE   100000   1/15/90  23:59:58  WORK        "
      "\\GAMES\\OLD  (GAMES)\n"
      "shelf/sub/GAMES.BAK  GAMEOLD  EXE    64000   2/29/88  12:00:00  WORK        \\GAMES  "
      "the first fun one\n"
      "shelf/sub/OLD.CAT  GAMEV1   BAS     3000   4/30/87   8:00:00  OLDDISK     Root  an old "
      "FUN game\n");
  Ran no_bak = run({"--name", "GAME*.*", "--no-bak", "shelf"});
  EXPECT_EQ(no_bak.status, 0);
  EXPECT_EQ(no_bak.out.find("GAMES.BAK"), std::string::npos);
  EXPECT_NE(no_bak.out.find("OLD.CAT"), std::string::npos);
  // Nothing found is no failure.
  Ran none = run({"--name", "NOTHING.*", "shelf"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out,
            "Catalogue  File name      Size     Last updated     Disk volume Subdirectory\n");
}

TEST_F(Shelf, NoInputIsDisklorDir) {
  dir.put("DISKLORE.DIR", catalogue_bytes(build_games));
  Ran r = run({"--disk", "arcade"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("DISKLORE.DIR  PACMAN   COM"), std::string::npos) << r.out;
}

TEST_F(Shelf, CsvAndJsonReadBackWithACatalogueFieldFirst) {
  Ran csv = run({"--csv", "--text", "fun", "shelf/WORK.DIR", "shelf/sub/OLD.CAT"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(read_back("csv", csv.out),
            "catalogue|disk|path|name|ext|size|date|time|category|comment|crc32|md5|sha1\n"
            "shelf/WORK.DIR|WORK|\\GAMES|GAMEONE|EXE|100000|1990-01-15|23:59:58|GAMES|a fun "
            "game|||\n"
            "shelf/WORK.DIR|WORK|\\GAMES|NOTES|TXT|77|1985-07-03|10:31:20|LETTERS|Letters to Fun "
            "people|||\n"
            "shelf/sub/OLD.CAT|OLDDISK|\\|GAMEV1|BAS|3000|1987-04-30|08:00:00||an old FUN "
            "game|||\n");
  Ran json = run({"--json", "--text", "fun", "shelf/WORK.DIR", "shelf/sub/OLD.CAT"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(
      read_back("json", json.out),
      "shelf/WORK.DIR|WORK|\\GAMES|GAMEONE|EXE|100000|1990-01-15|23:59:58|GAMES|a fun game|-|-|-\n"
      "shelf/WORK.DIR|WORK|\\GAMES|NOTES|TXT|77|1985-07-03|10:31:20|LETTERS|Letters to Fun "
      "people|-|-|-\n"
      "shelf/sub/OLD.CAT|OLDDISK|\\|GAMEV1|BAS|3000|1987-04-30|08:00:00|-|an old FUN game|-|-|-\n");
}

// A catalogue whose path, comment and category hold every byte but LF (the
// path no backslash within its name), found by a word of bytes above 7Fh
// typed as bytes (CSV, in the C locale) and as the UTF-8 of their letters
// (JSON): Python reads the texts of the CSV and the JSON back as those
// bytes in code page 437.
TEST_F(Shelf, EveryByteOfATextIsFoundAndComesOutAsItsCharacter) {
  TestPlatform t;
  t.make_tables();
  const std::string text = every_byte_but("\n");
  add_disk(t.ctx, "BYTES      ", 0, 0, 1, 1, pack_date(1991, 3, 15), 'N');
  add_subdir(t.ctx, "\\" + every_byte_but("\n\\"), 0);
  add_file(t.ctx, {"ALL", "", pack_date(1991, 3, 15), 0, 1, 0, 1, text, text});
  MemoryFiles files;
  {
    auto out = files.open("DB", OpenMode::kWriteBinary);
    ASSERT_TRUE(write_database(t.ctx.db, *out));
  }
  dir.put("BYTES.DIR", *files.get("DB"));
  struct Run {
    const char *locale, *format, *words;
  };
  for (const Run& w : {Run{"C", "csv", "\x80\x9A\x82 \xFE\xFF"},
                       Run{"C.UTF-8", "json", "\u00C7\u00FC\u00C9 \u25A0\u00A0"}}) {
    Ran r = dir.run({"env", std::string("LC_ALL=") + w.locale, kFind, std::string("--") + w.format,
                     "--text", w.words, "-o", std::string("files.") + w.format, "BYTES.DIR"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  Ran check = dir.run({"python3", DISKLORE_SOURCE_DIR "/tests/export/every_byte.py", dir.path("")});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

TEST_F(Shelf, DuplicatesAcrossCatalogues) {
  // GAMEONE.EXE on the disk WORK of two catalogues: two disks.
  Ran csv = run({"--duplicates", "--csv", "shelf"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(
      read_back("csv", csv.out),
      "group|name|ext|size|date|time|copies|wasted|catalogue|disk|path\n"
      "1|GAMEONE|EXE|100000|1990-01-15|23:59:58|2|100000|shelf/WORK.DIR|WORK|\\GAMES\n"
      "1|GAMEONE|EXE|100000|1990-01-15|23:59:58|2|100000|shelf/sub/GAMES.BAK|WORK|\\GAMES\\OLD\n");
  Ran json = run({"--duplicates", "--json", "shelf"});
  EXPECT_EQ(read_back("json", json.out),
            "GAMEONE|EXE|100000|1990-01-15|23:59:58|2|100000|False|shelf/WORK.DIR,WORK,\\GAMES;"
            "shelf/sub/GAMES.BAK,WORK,\\GAMES\\OLD\n");
  Ran listing = run({"--duplicates", "shelf"});
  EXPECT_EQ(listing.out,
            "Catalogue  File name      Size     Last updated     Disk volume Subdirectory\n"
            "2 copies, 100000 bytes in the copies but one\n"
            "shelf/WORK.DIR  GAMEONE  EXE   100000   1/15/90  23:59:58  WORK        \\GAMES\n"
            "shelf/sub/GAMES.BAK  GAMEONE  EXE   100000   1/15/90  23:59:58  WORK        "
            "\\GAMES\\OLD\n");
  // A criterion narrows what is compared: one copy alone is no group.
  EXPECT_EQ(run({"--duplicates", "--csv", "--commented", "shelf"}).out,
            "group,name,ext,size,date,time,copies,wasted,catalogue,disk,path\r\n");
}

// Sizes are unsigned 32 bits in the selection and in the order: 3 GiB is
// more than 6 bytes and at least 1.
TEST_F(Shelf, SizesOfTwoGigabytesAndMoreSelectAndSortUnsigned) {
  dir.put("BIG.DIR", catalogue_bytes([](Context& ctx) {
            add_disk(ctx, "BIG        ", 0, 0, 3, 0, pack_date(2001, 1, 1), 'N');
            const uint16_t d = pack_date(2000, 1, 1);
            add_file(ctx, {"HUGE", "", d, 0, 3221225472u, 0, 0, std::nullopt, std::nullopt});
            add_file(ctx, {"SIX", "", d, 0, 6, 0, 0, std::nullopt, std::nullopt});
            add_file(ctx, {"FULL", "", d, 0, 0xFFFFFFFF, 0, 0, std::nullopt, std::nullopt});
          }));
  // The names found, in their order (each follows the root's path, a backslash).
  auto names = [&](std::vector<std::string> args) {
    args.push_back("BIG.DIR");
    Ran r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string order;
    for (size_t at = r.out.find("\\,"); at != std::string::npos; at = r.out.find("\\,", at + 1))
      order += r.out.substr(at + 2, r.out.find(',', at + 2) - at - 2) + " ";
    return order;
  };
  EXPECT_EQ(names({"--csv", "--sizes", "1,"}), "HUGE SIX FULL ");
  EXPECT_EQ(names({"--csv", "--sizes", "3000000000,3300000000"}), "HUGE ");
  EXPECT_EQ(names({"--csv", "--sizes", "-7,10"}), "SIX ") << "a negative bound is 0";
  EXPECT_EQ(names({"--csv", "--sizes", ",99999999999"}), "HUGE SIX FULL ");
  EXPECT_EQ(names({"--csv", "--sort", "5"}), "SIX HUGE FULL ");
  EXPECT_EQ(names({"--csv", "--sort", "-5"}), "FULL HUGE SIX ");
  EXPECT_EQ(names({"--csv", "--sort", "6,-5"}), "FULL HUGE SIX ") << "two keys from the files";
  EXPECT_EQ(names({"--csv", "--sort", "3,5"}), "SIX HUGE FULL ") << "a key of the disks first";
}

// A backup saved over by W shares its files with the catalogue beside it:
// --duplicates leaves it out when that catalogue is among the inputs, and
// compares it like any other when it is not.
TEST_F(Shelf, DuplicatesLeaveOutABackupBesideItsCatalogue) {
  dir.put("shelf/work.bak", catalogue_bytes(build_work));
  // Beside notes.txt, which is no catalogue: a copy of WORK's README.
  dir.put("shelf/NOTES.BAK", catalogue_bytes([](Context& ctx) {
            add_disk(ctx, "SPARE      ", 362496, 0, 1, 0, pack_date(1992, 1, 1), 'N');
            add_file(ctx, {"README", "", pack_date(1991, 12, 31), pack_time(10, 30, 0), 1234, 0, 0,
                           std::nullopt, std::nullopt});
          }));
  const std::string games = "1|GAMEONE|EXE|100000|1990-01-15|23:59:58|";
  const std::string readme = "2|README||1234|1991-12-31|10:30:00|2|1234|";
  EXPECT_EQ(read_back("csv", run({"--duplicates", "--csv", "shelf"}).out),
            "group|name|ext|size|date|time|copies|wasted|catalogue|disk|path\n" + games +
                "2|100000|shelf/WORK.DIR|WORK|\\GAMES\n" + games +
                "2|100000|shelf/sub/GAMES.BAK|WORK|\\GAMES\\OLD\n" + readme +
                "shelf/NOTES.BAK|SPARE|\\\n" + readme + "shelf/WORK.DIR|WORK|\\\n");
  EXPECT_EQ(read_back("csv", run({"--duplicates", "--csv", "shelf/work.bak", "shelf/sub"}).out),
            "group|name|ext|size|date|time|copies|wasted|catalogue|disk|path\n" + games +
                "2|100000|shelf/work.bak|WORK|\\GAMES\n" + games +
                "2|100000|shelf/sub/GAMES.BAK|WORK|\\GAMES\\OLD\n");
  // The other reports take every catalogue, backups too.
  EXPECT_NE(run({"--name", "README", "shelf"}).out.find("shelf/work.bak  README"),
            std::string::npos);
}

TEST_F(Shelf, UnreadableInputsAreNamedAndTheOthersSearched) {
  const std::string good = catalogue_bytes(build_work);
  dir.put("shelf/CUT.DIR", good.substr(0, 100));
  // A text whose first line reads DISKLORE is no catalogue: passed over.
  dir.put("shelf/box.txt", "DISKLORE\nthe box of 1994\n");
  std::filesystem::create_symlink("..", dir.path("shelf/sub/loop"));
  std::filesystem::create_symlink("nowhere", dir.path("shelf/dangling"));
  const bool root = geteuid() == 0;
  if (!root) {
    dir.put("shelf/LOCKED.DIR", good);
    chmod(dir.path("shelf/LOCKED.DIR").c_str(), 0);
  }
  Ran r = run({"--name", "PACMAN.COM", "shelf", "NOPE.DIR", "shelf/notes.txt"});
  EXPECT_EQ(r.status, 1);
  std::string expected =
      "disklore-find: shelf/CUT.DIR is damaged: the entry of file 1 of 6 is cut short or wrong\n";
  if (!root) expected += "disklore-find: cannot read shelf/LOCKED.DIR: Permission denied\n";
  expected +=
      "disklore-find: cannot read NOPE.DIR: No such file or directory\n"
      "disklore-find: shelf/notes.txt is not a DISKLORE database\n";
  EXPECT_EQ(r.err, expected);
  EXPECT_EQ(r.out,
            "Catalogue  File name      Size     Last updated     Disk volume Subdirectory\n"
            "shelf/sub/GAMES.BAK  PACMAN   COM    47845   3/ 1/91   5:00:00  ARCADE      Root  "
            "yellow  (GAMES)\n");
}

TEST_F(Shelf, AWrongCommandLineIsStatusTwo) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--bogus"},
                                               {"--name"},
                                               {"--dates", "1/1/90"},
                                               {"--sizes", "x,"},
                                               {"--sort", "9"},
                                               {"--sort", "all"}}) {
    Ran r = run(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.ends_with("Try 'disklore-find --help'.\n")) << r.err;
  }
  Ran help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: disklore-find ")) << help.out;
  EXPECT_EQ(run({"--version"}).out, "disklore-find (DISKLORE) " DISKLORE_VERSION "\n");
}

TEST_F(Shelf, OutputFileAndNeverACatalogue) {
  Ran r = run({"--name", "PACMAN.*", "--csv", "-o", "hits.csv", "shelf"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.get("hits.csv"),
            "catalogue,disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n"
            "shelf/sub/GAMES.BAK,ARCADE,\\,PACMAN,COM,47845,1991-03-01,05:00:00,GAMES,yellow,,,"
            "\r\n");
  const std::string before = dir.get("shelf/WORK.DIR");
  Ran over = run({"-o", "shelf/WORK.DIR", "shelf"});
  EXPECT_EQ(over.status, 1);
  EXPECT_EQ(over.err, "disklore-find: shelf/WORK.DIR is a catalogue searched; not written over\n");
  EXPECT_EQ(dir.get("shelf/WORK.DIR"), before);
  // Nor any other catalogue, a version-1 one too; a text is replaced even
  // when its first line reads DISKLORE.
  for (const char* kept : {"shelf/sub/GAMES.BAK", "shelf/sub/OLD.CAT"}) {
    const std::string was = dir.get(kept);
    Ran other = run({"--csv", "-o", kept, "shelf/WORK.DIR"});
    EXPECT_EQ(other.status, 1) << kept;
    EXPECT_EQ(other.err,
              "disklore-find: " + std::string(kept) + " is a catalogue; not written over\n");
    EXPECT_EQ(dir.get(kept), was);
  }
  dir.put("notes.txt", "DISKLORE\nthe box of 1994\n");
  EXPECT_EQ(run({"--name", "PACMAN.*", "--csv", "-o", "notes.txt", "shelf"}).status, 0);
  EXPECT_EQ(dir.get("notes.txt"), dir.get("hits.csv"));
}

// Killed at the moment its output has a name beside OUT.CSV, the find
// leaves no such name behind.
TEST_F(Shelf, AKilledFindLeavesNoTemporaryName) {
  dir.put("OUT.CSV", "old contents");
  const std::vector<std::string> left =
      left_by_kills(dir, {kFind, "--csv", "-o", "OUT.CSV", "shelf"}, 200, {SIGINT, SIGTERM});
  EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(Shelf, ExceptionsComeFromTheConfiguration) {
  // The default list leaves COMMAND.COM out.
  EXPECT_EQ(run({"--no-exceptions", "--name", "*.COM", "shelf/WORK.DIR"}).out.find("COMMAND"),
            std::string::npos);
  Ran bad = run({"--config", "NONE.CNF", "--name", "*.COM", "shelf/WORK.DIR"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "disklore-find: cannot read NONE.CNF: No such file or directory\n");
  EXPECT_NE(bad.out.find("GAMETWO"), std::string::npos);
}

}  // namespace
}  // namespace disklore::test
