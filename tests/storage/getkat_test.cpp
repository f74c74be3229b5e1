#include "storage/getkat.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "storage/write_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

const std::string kPrompt = "\nName of input file (default DISKLORE.DIR): ";
// The prompt answered with ENTER, the freeing of an empty database, and the
// start of the load.
const std::string kHead = kPrompt + "\n" + "\n" + "\nLoading...";

std::string read_error(int disk, int subdir, int file) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "\a\nError reading database, nv, ns, nf = %d, %d, %d.\n", disk,
                subdir, file);
  return buf;
}

// A load of `bytes` as DISKLORE.DIR into the default tables.
struct Load {
  explicit Load(const std::string& bytes, std::string_view keys = "<ret>")
      : t(keys, nullptr, &files) {
    files.put("DISKLORE.DIR", bytes);
    t.make_tables();
  }
  void run() {
    getkat(t.ctx);
    std::string why;
    EXPECT_TRUE(check_invariants(t.ctx.db, &why)) << why;
  }
  bool empty_with_root() const {
    const Database& db = t.ctx.db;
    return db.nv == 0 && db.nf == 0 && db.ns == 1 && *db.dirnames[0] == "Root";
  }
  MemoryFiles files;
  TestPlatform t;
};

// The catalogue of 54 files a failed load must leave in core: what is in
// core, field by field, against a copy built apart.
constexpr uint16_t kCatalogueFiles = 54;
std::string differs_from_catalogue(const Database& db) {
  TestPlatform expected;
  expected.make_tables();
  build_catalogue(expected.ctx, kCatalogueFiles);
  return compare_databases(db, expected.ctx.db);
}

const std::string kUnsaved =
    "\aWarning: in core data has not been saved to disk\n\nLoad anyway (Y/N)? ";

std::string small_file() {
  return unhex(kSmallDatabaseHex);
}

TEST(Getkat, LoadsTheHandWrittenFileFieldByField) {
  Load load(small_file());
  load.t.ctx.db.modified = true;
  load.run();
  EXPECT_EQ(load.t.out(), kHead + "\n");
  TestPlatform expected;
  expected.make_tables();
  build_small(expected.ctx);
  EXPECT_EQ(compare_databases(load.t.ctx.db, expected.ctx.db), "");
  EXPECT_FALSE(load.t.ctx.db.modified);
  // An empty category is a text, distinct from none.
  ASSERT_TRUE(load.t.ctx.db.file(1).category);
  EXPECT_EQ(*load.t.ctx.db.file(1).category, "");
  EXPECT_FALSE(load.t.ctx.db.file(0).comment);
}

// A file from a writer of 8-bit texts: its accented letters come back as
// they are, an 8Ah within a text included, and every field after them is
// read where it was written.
TEST(Getkat, LoadsAccentedTextsWholeAndInStep) {
  Load load(unhex(kAccentedDatabaseHex));
  load.run();
  EXPECT_EQ(load.t.out(), kHead + "\n");
  TestPlatform expected;
  expected.make_tables();
  build_accented(expected.ctx);
  EXPECT_EQ(compare_databases(load.t.ctx.db, expected.ctx.db), "");
}

TEST(Getkat, ReplacesTheDatabaseInCoreAndResetsTheOrder) {
  MemoryFiles files;
  {
    TestPlatform writer;
    writer.make_tables();
    build_rich(writer.ctx);
    auto out = files.open("DISKLORE.DIR", OpenMode::kWriteBinary);
    ASSERT_TRUE(write_database(writer.ctx.db, *out));
  }
  TestPlatform t("<ret>", nullptr, &files);
  t.make_tables();
  build_small(t.ctx);
  getkat(t.ctx);
  EXPECT_EQ(t.out(), kPrompt + "\n" + "\n" + "\nLoading...\n" +
                         "Freeing previously used space, may take a while for large database...\n");
  TestPlatform expected;
  expected.make_tables();
  build_rich(expected.ctx);
  EXPECT_EQ(compare_databases(t.ctx.db, expected.ctx.db), "");
  for (uint16_t i = 0; i < t.ctx.db.nf; ++i) EXPECT_EQ(t.ctx.db.fileorder[i], i);
}

TEST(Getkat, TypedNameIsCompletedFromTheDefault) {
  Load load(small_file(), "B:<ret>");
  load.files.put("B:DISKLORE.DIR", small_file());
  load.files.remove("DISKLORE.DIR");
  load.run();
  EXPECT_EQ(load.t.ctx.db.nf, 2);
  EXPECT_EQ(load.files.journal()[1], "open B:DISKLORE.DIR rb");
}

TEST(Getkat, MissingFileLeavesTheDatabaseAsItWas) {
  Load load(small_file(), "yOLD<ret>");
  build_small(load.t.ctx);
  load.t.ctx.db.modified = true;
  load.run();
  EXPECT_EQ(load.t.out(),
            kUnsaved + "y\n" + kPrompt + "\x1b[KOLD\n" + "\aFile OLD.DIR not found\n");
  EXPECT_EQ(load.t.ctx.db.nf, 2);
  EXPECT_TRUE(load.t.ctx.db.modified);
}

// A name on a drive the map does not hold is outside every drive, not
// merely missing; one on a drive there that holds no such file is missing.
TEST(Getkat, ANameOutsideEveryDriveSaysSo) {
  for (const auto& [keys, message] :
       {std::pair<std::string, std::string>{"Q:OLD<ret>",
                                            "\aFile Q:OLD.DIR is outside every drive\n"},
        {"B:OLD<ret>", "\aFile B:OLD.DIR not found\n"}}) {
    Load load(small_file(), keys);
    load.files.set_drives("ABC");
    build_small(load.t.ctx);
    load.run();
    const std::string typed = keys.substr(0, keys.find('<'));
    EXPECT_EQ(load.t.out(), kPrompt + "\x1b[K" + typed + "\n" + message);
    EXPECT_EQ(load.t.ctx.db.nf, 2);
  }
}

// Every prefix of a good file fails with the indices of the last disk
// begun, the last subdirectory read and the last file begun.
TEST(Getkat, EveryPrefixReportsHowFarTheLoadGot) {
  const std::string good = small_file();
  ASSERT_EQ(good.size(), 121u);
  const std::string readme = "Last good, first bad: README. on WORK        and ";
  for (size_t len = 0; len < good.size(); ++len) {
    std::string expected;
    if (len < 20)
      expected = read_error(-1, -1, -1);
    else if (len < 53)
      expected = read_error(0, -1, -1);
    else if (len < 62)
      expected = read_error(0, 0, -1);
    else if (len < 89)
      expected = read_error(0, 1, 0);  // no file before file 0: no second line
    else if (len < 114)
      expected = read_error(0, 1, 1) + readme + ". on \n";  // its fixed part unread
    else
      expected = read_error(0, 1, 1) + readme + "PLAY.EXE on WORK       \n";
    Load load(good.substr(0, len), "y<ret>");
    build_catalogue(load.t.ctx, kCatalogueFiles);
    load.t.ctx.db.modified = true;
    load.run();
    EXPECT_EQ(load.t.out(), kUnsaved + "y\n" + kHead + expected) << "prefix of " << len << " bytes";
    EXPECT_EQ(differs_from_catalogue(load.t.ctx.db), "") << len;
    EXPECT_TRUE(load.t.ctx.db.modified) << len;
  }
}

std::string patched(size_t offset, std::string_view bytes) {
  std::string f = small_file();
  f.replace(offset, bytes.size(), bytes);
  return f;
}

// A file written from tables that break the rules a loaded database must
// keep.
std::string rich_file_where(void (*damage)(Database&)) {
  TestPlatform t;
  t.make_tables();
  build_rich(t.ctx);
  damage(t.ctx.db);
  MemoryFiles files;
  auto out = files.open("X", OpenMode::kWriteBinary);
  EXPECT_TRUE(write_database(t.ctx.db, *out));
  return *files.get("X");
}

struct DamageCase {
  const char* what;
  std::string bytes;
  std::string message;
};

TEST(Getkat, DamagedFilesLeaveTheDatabaseInCoreAsItWas) {
  const std::string play_on = "Last good, first bad: README. on WORK        and PLAY.EXE on ";
  const DamageCase cases[] = {
      {"empty file", "", read_error(-1, -1, -1)},
      {"wrong magic", patched(0, "DISKLORF"), "\a\nDISKLORE.DIR is not a DISKLORE database!\n"},
      {"no Root entry (ns 0)", patched(16, std::string("\0\0", 2)), read_error(-1, -1, -1)},
      {"nf of 0xFFFF", patched(18, "\xFF\xFF"), read_error(-1, -1, -1)},
      {"entry 0 other than Root", patched(48, "X"), read_error(0, -1, -1)},
      {"subdirectory of a disk not in the file", patched(53, "\x01"), read_error(0, 0, -1)},
      {"file on a disk not in the file", patched(110, "\x01"),
       read_error(0, 1, 1) + play_on + "\n"},
      {"file in a subdirectory not in the file", patched(112, "\x02"),
       read_error(0, 1, 1) + play_on + "WORK       \n"},
      {"file in a subdirectory of another disk",
       rich_file_where([](Database& db) { db.file(4).subdir = 1; }),
       read_error(1, 3, 4) +
           "Last good, first bad: A.B on GAMES       and TO-MUM.TXT on WORK 2     \n"},
      {"one disk's subdirectories not together", rich_file_where([](Database& db) {
         db.dirdisk[2] = 1;
         db.dirdisk[3] = 0;
       }),
       read_error(1, 2, -1)},
  };
  for (const DamageCase& c : cases) {
    Load empty(c.bytes);
    empty.run();
    EXPECT_EQ(empty.t.out(), kHead + c.message) << c.what;
    EXPECT_TRUE(empty.empty_with_root()) << c.what;

    Load over(c.bytes);
    build_catalogue(over.t.ctx, kCatalogueFiles);
    over.run();
    EXPECT_EQ(over.t.out(), kHead + c.message) << c.what << ", over a catalogue";
    EXPECT_EQ(differs_from_catalogue(over.t.ctx.db), "") << c.what;
    EXPECT_FALSE(over.t.ctx.db.modified) << c.what;
  }
}

TEST(Getkat, CountsOverTheLimitsAreRefusedAndEqualOnesLoad) {
  const std::string too_large =
      "\aDatabase too large, has 2 files, 1 disks, 2 subdirectories.\n"
      "Configuration info must be changed to read this database.\n";
  struct Limits {
    uint16_t files, disks, subdirs;
    bool loads;
  };
  for (Limits l : {Limits{2, 1, 2, true}, Limits{1, 1, 2, false}, Limits{2, 0, 2, false},
                   Limits{2, 1, 1, false}}) {
    Load load(small_file());
    load.t.make_tables(l.files, l.disks, l.subdirs);
    load.run();
    EXPECT_EQ(load.t.out(), kHead + (l.loads ? "\n" : too_large))
        << l.files << " " << l.disks << " " << l.subdirs;
    EXPECT_EQ(load.t.ctx.db.nf, l.loads ? 2 : 0);
  }
}

TEST(Getkat, MarkersLinesAndVersions) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> comment0, comment1, category1;
  };
  std::string v1 = small_file();
  v1.replace(119, 2, "");  // PLAY.EXE's category marker and line
  v1.replace(88, 1, "");   // README's category marker
  v1.replace(9, 4, "1.00");
  const Case cases[] = {
      {"any marker but a blank means a line follows", patched(87, "X").insert(88, "hi\n"), "hi",
       "fun", ""},
      {"a text keeps bit 7, and only an LF ends it",
       patched(115, "\xE6\xF5\xEE").insert(118, "\x8A"), std::nullopt, "\xE6\xF5\xEE\x8A", ""},
      {"the magic and version lines lose bit 7, and 8Ah ends them",
       patched(0, "\xC4ISKLOR\xC5").replace(13, 1, "\x8A"), std::nullopt, "fun", ""},
      {"version 1 has no categories", v1, std::nullopt, "fun", std::nullopt},
      {"bytes after the last file are ignored", small_file() + "trailing", std::nullopt, "fun", ""},
      {"a NUL ends a text, as the PC's strings ended",
       patched(115, std::string("f\0n", 3)).insert(120, std::string("\0X", 2)), std::nullopt, "f",
       ""},
  };
  for (const Case& c : cases) {
    Load load(c.bytes);
    load.run();
    ASSERT_EQ(load.t.out(), kHead + "\n") << c.what;
    const Database& db = load.t.ctx.db;
    auto text = [](const Text& t) { return t ? std::optional<std::string>(*t) : std::nullopt; };
    EXPECT_EQ(text(db.file(0).comment), c.comment0) << c.what;
    EXPECT_EQ(text(db.file(1).comment), c.comment1) << c.what;
    EXPECT_EQ(text(db.file(1).category), c.category1) << c.what;
    EXPECT_EQ(text(db.file(0).category), std::nullopt) << c.what;
  }
}

TEST(Getkat, NameFieldWithoutTerminatorIsCutToEightCharacters) {
  Load load(patched(62, "ABCDEFGHI"));
  load.run();
  EXPECT_EQ(load.t.ctx.db.file(0).name_sv(), "ABCDEFGH");
}

// A path ends at a NUL too; "Root" with more after a NUL is Root.
TEST(Getkat, APathEndsAtANul) {
  std::string bytes = small_file();
  bytes.insert(61, std::string("\0OLD", 4));  // after "\GAMES"
  bytes.insert(52, std::string("\0X", 2));    // after "Root"
  Load load(bytes);
  load.run();
  ASSERT_EQ(load.t.out(), kHead + "\n");
  EXPECT_EQ(*load.t.ctx.db.dirnames[0], "Root");
  EXPECT_EQ(*load.t.ctx.db.dirnames[1], "\\GAMES");
}

TEST(Getkat, CloseFailureAfterACompleteLoadIsReported) {
  Load load(small_file());
  load.files.fail({FileOp::kClose, "DISKLORE.DIR"});
  load.t.ctx.db.modified = true;
  load.run();
  EXPECT_EQ(load.t.out(), kHead + "\n" + "\aError closing file\n");
  EXPECT_EQ(load.t.ctx.db.nf, 2);
  EXPECT_FALSE(load.t.ctx.db.modified);
}

// The file is read while the database in core still holds its core: both
// count against the budget. Whenever core runs out, the database in core
// is left as it was, `modified` included; once the budget holds both, the
// file replaces it and its core is given back.
TEST(Getkat, RunningOutOfCoreAtAnyPointLeavesTheDatabaseInCoreAsItWas) {
  const std::string file = rich_file_where([](Database&) {});
  const std::string oom = "\n\aOut of core in routine getkat, quit and restart recommended\n";
  const std::string freeing =
      "Freeing previously used space, may take a while for large database...\n";
  for (bool modified : {false, true}) {
    bool completed = false;
    int ran_out = 0;
    for (size_t extra = 0; !completed; extra += 7) {
      ASSERT_LT(extra, 20000u);
      Load load(file, modified ? "y<ret>" : "<ret>");
      build_catalogue(load.t.ctx, kCatalogueFiles);
      load.t.ctx.db.modified = modified;
      const size_t before = load.t.core.used();
      load.t.core.set_budget(before + extra);
      load.run();
      const std::string head = (modified ? kUnsaved + "y\n" : "") + kHead;
      completed = load.t.out() == head + "\n" + freeing;
      if (completed) {
        EXPECT_FALSE(load.t.ctx.db.modified);
        EXPECT_EQ(load.t.ctx.db.nf, 7);
        EXPECT_LT(load.t.core.used(), before) << "the catalogue's core is given back";
      } else {
        EXPECT_TRUE(load.t.out().ends_with(oom)) << extra << ": " << load.t.out();
        EXPECT_EQ(differs_from_catalogue(load.t.ctx.db), "") << extra;
        EXPECT_EQ(load.t.ctx.db.modified, modified) << extra;
        EXPECT_EQ(load.t.core.used(), before) << extra << ": the load's core is given back";
        ++ran_out;
      }
    }
    EXPECT_GT(ran_out, 10);
  }
}

// Loading something that is not a database (a typo, a text file) over a
// catalogue of 54 files, or a file that fails anywhere, keeps the 54 files
// and their `modified` flag, with the messages of the failure.
TEST(Getkat, AFailedLoadKeepsTheCatalogueInCore) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<Fault> fault;
    std::string message;
  };
  const std::string small = small_file();
  const Case cases[] = {
      {"a text file", "Dear diary,\nno database here.\n", std::nullopt,
       "\a\nDISKLORE.DIR is not a DISKLORE database!\n"},
      {"an empty file", "", std::nullopt, read_error(-1, -1, -1)},
      {"a file cut off in the second file", small.substr(0, 100), std::nullopt,
       read_error(0, 1, 1) + "Last good, first bad: README. on WORK        and . on \n"},
      {"a read error at byte 60", small, Fault{FileOp::kRead, "DISKLORE.DIR", 1, 60},
       read_error(0, 0, -1)},
      {"the first read failing", small, Fault{FileOp::kRead, "DISKLORE.DIR", 1},
       read_error(-1, -1, -1)},
      {"too large", small.substr(0, 18) + std::string("\xE8\x03", 2) + small.substr(20),
       std::nullopt,
       "\aDatabase too large, has 1000 files, 1 disks, 2 subdirectories.\n"
       "Configuration info must be changed to read this database.\n"},
  };
  for (const Case& c : cases) {
    for (bool modified : {false, true}) {
      Load load(c.bytes, modified ? "y<ret>" : "<ret>");
      load.t.make_tables(500);
      build_catalogue(load.t.ctx, kCatalogueFiles);
      load.t.ctx.db.modified = modified;
      if (c.fault) load.files.fail(*c.fault);
      load.run();
      EXPECT_EQ(load.t.out(), (modified ? kUnsaved + "y\n" : "") + kHead + c.message)
          << c.what << (modified ? ", modified" : "");
      EXPECT_EQ(load.t.ctx.db.nf, kCatalogueFiles) << c.what;
      EXPECT_EQ(differs_from_catalogue(load.t.ctx.db), "") << c.what;
      EXPECT_EQ(load.t.ctx.db.modified, modified) << c.what;
    }
  }
}

// With unsaved changes in core, G warns as Q does and lets the user go
// back; with nothing unsaved it asks nothing.
TEST(Getkat, UnsavedChangesAreNotLoadedOverWithoutAsking) {
  struct Case {
    const char* what;
    bool modified;
    uint16_t files;
    std::string keys;
    std::string asked;  // the output before the name prompt
    bool loads;
  };
  const Case cases[] = {
      {"unsaved, answered N", true, kCatalogueFiles, "n", kUnsaved + "n\n", false},
      {"unsaved, answered Y", true, kCatalogueFiles, "Y<ret>", kUnsaved + "Y\n", true},
      {"insisting on Y or N", true, kCatalogueFiles, "xY<ret>",
       kUnsaved + "x\nY or N answer required: Y\n", true},
      {"saved", false, kCatalogueFiles, "<ret>", "", true},
      {"modified but no files", true, 0, "<ret>", "", true},
  };
  for (const Case& c : cases) {
    Load load(small_file(), c.keys);
    build_catalogue(load.t.ctx, c.files);
    load.t.ctx.db.modified = c.modified;
    load.run();
    EXPECT_TRUE(load.t.out().starts_with(c.asked + (c.loads ? kPrompt : "")))
        << c.what << ": " << load.t.out();
    if (c.loads) {
      EXPECT_EQ(load.t.ctx.db.nf, 2) << c.what;
      EXPECT_FALSE(load.t.ctx.db.modified) << c.what;
    } else {
      EXPECT_EQ(load.t.out(), c.asked) << c.what;
      EXPECT_TRUE(load.files.journal().empty()) << c.what << ": nothing opened";
      EXPECT_EQ(differs_from_catalogue(load.t.ctx.db), "") << c.what;
      EXPECT_TRUE(load.t.ctx.db.modified) << c.what;
    }
  }
}

}  // namespace
}  // namespace disklore::test
