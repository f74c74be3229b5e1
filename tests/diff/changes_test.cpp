// The changes between two catalogues, a case for each kind: what the
// listing says, line by line, and the counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diff/catalogue_diff.h"
#include "diff/diff_fixture.h"
#include "diff/diff_report.h"

namespace disklore::test {
namespace {

struct Case {
  const char* what;
  DCatalogue before, after;
  std::string listing;
};

std::string listing_of(const LoadedTables& a, const LoadedTables& b,
                       const std::vector<Change>& changes, DiffFormat format) {
  MemoryFiles files;
  {
    auto out = files.open("OUT", OpenMode::kWriteBinary);
    Writer w(*out);
    EXPECT_TRUE(
        write_diff(DiffSides{a, b}, changes, DiffLook{format, false, ScreenCharset::kUtf8}, w));
  }
  return *files.get("OUT");
}

struct Diffed {
  std::string listing, summary;
};

Diffed diff_of(const DCatalogue& before, const DCatalogue& after,
               DiffFormat format = DiffFormat::kListing) {
  CoreMeter core(CoreMeter::kUnlimited);
  const LoadResult a = load_bytes(catalogue_bytes(before), core);
  const LoadResult b = load_bytes(catalogue_bytes(after), core);
  EXPECT_EQ(a.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(b.outcome, LoadOutcome::kComplete);
  const std::vector<Change> c = diff_catalogues(a.tables, b.tables);
  return {listing_of(a.tables, b.tables, c, format), diff_summary(c)};
}

DFile file(std::string path, std::string name, std::string ext, uint32_t size = 100) {
  DFile f;
  f.path = std::move(path);
  f.name = std::move(name);
  f.ext = std::move(ext);
  f.size = size;
  return f;
}

DFile commented(DFile f, std::optional<std::string> comment,
                std::optional<std::string> category = std::nullopt) {
  f.comment = std::move(comment);
  f.category = std::move(category);
  return f;
}

DFile dated(DFile f, uint16_t date, uint16_t time) {
  f.date = date;
  f.time = time;
  return f;
}

const DFile kReadme = file("\\", "README", "", 1234);
const DFile kPlay = file("\\GAMES", "PLAY", "EXE", 100000);
const DFile kNote = file("\\DOCS", "NOTE", "TXT", 10);

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"nothing changed", {{"WORK", {kReadme, kPlay}}}, {{"WORK", {kPlay, kReadme}}}, ""},
      {"a file added and one removed",
       {{"WORK", {kReadme}}},
       {{"WORK", {commented(kPlay, "fun", "GAMES")}}},
       "~~ WORK         subdirectories 0 -> 1\n"
       "-  README           1234   1/ 2/93  10:30:00  WORK        Root\n"
       "+  PLAY     EXE   100000   1/ 2/93  10:30:00  WORK        \\GAMES  fun  (GAMES)\n"},
      {"size, date and time each named",
       {{"WORK", {kReadme, kPlay}}},
       {{"WORK",
         {file("\\", "README", "", 2000),
          dated(kPlay, (14 << 9) | (3 << 5) | 4, (11 << 11) | (15 << 5) | 1)}}},
       "~  README           2000   1/ 2/93  10:30:00  WORK        Root  was size 1234\n"
       "~  PLAY     EXE   100000   3/ 4/94  11:15:02  WORK        \\GAMES  was date  1/ 2/93, "
       "time 10:30:00\n"},
      {"a comment and a category changed, absent and empty apart",
       {{"WORK", {commented(kReadme, "old", std::nullopt), commented(kPlay, "", "GAMES")}}},
       {{"WORK", {commented(kReadme, "new", ""), commented(kPlay, std::nullopt, "GAMES")}}},
       "*  README           1234   1/ 2/93  10:30:00  WORK        Root  comment \"old\" -> "
       "\"new\"  category (none) -> \"\"\n"
       "*  PLAY     EXE   100000   1/ 2/93  10:30:00  WORK        \\GAMES  comment \"\" -> "
       "(none)\n"},
      {"a file moved within its disk, its comment with it",
       {{"WORK", {commented(kNote, "keep")}}},
       {{"WORK", {commented(file("\\DOCS\\OLD", "NOTE", "TXT", 10), "keep")}}},
       ">  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\DOCS\\OLD  from \\DOCS\n"},
      {"a moved file that differs in its time is removed and added",
       {{"WORK", {kNote}}},
       {{"WORK", {dated(file("\\ARCHIVE", "NOTE", "TXT", 10), kNote.date, 0)}}},
       "+  NOTE     TXT       10   1/ 2/93   0:00:00  WORK        \\ARCHIVE\n"
       "-  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\DOCS\n"},
      {"two old copies fit one new file: no move",
       {{"WORK", {kNote, file("\\B", "NOTE", "TXT", 10)}}},
       {{"WORK", {file("\\C", "NOTE", "TXT", 10)}}},
       "~~ WORK         files 2 -> 1, subdirectories 2 -> 1\n"
       "-  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\B\n"
       "+  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\C\n"
       "-  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\DOCS\n"},
      {"one old file fits two new ones: no move",
       {{"WORK", {kNote}}},
       {{"WORK", {file("\\B", "NOTE", "TXT", 10), file("\\C", "NOTE", "TXT", 10)}}},
       "~~ WORK         files 1 -> 2, subdirectories 1 -> 2\n"
       "+  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\B\n"
       "+  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\C\n"
       "-  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\DOCS\n"},
      {"a file gone to another disk is removed and added, never moved",
       {{"WORK", {kNote}}, {"SPARE", {}}},
       {{"WORK", {}}, {"SPARE", {kNote}}},
       "~~ WORK         files 1 -> 0, subdirectories 1 -> 0\n"
       "-  NOTE     TXT       10   1/ 2/93  10:30:00  WORK        \\DOCS\n"
       "~~ SPARE        files 0 -> 1, subdirectories 0 -> 1\n"
       "+  NOTE     TXT       10   1/ 2/93  10:30:00  SPARE       \\DOCS\n"},
      {"files of one place paired in record order",
       {{"WORK", {file("\\", "A", "TAR", 1), file("\\", "A", "TAR", 2)}}},
       {{"WORK", {file("\\", "A", "TAR", 1), file("\\", "A", "TAR", 3)}}},
       "~  A        TAR        3   1/ 2/93  10:30:00  WORK        Root  was size 2\n"},
      {"a disk added and one removed, their files not listed",
       {{"WORK", {kReadme}}, {"OLD", {kPlay}}},
       {{"WORK", {kReadme}}, {"NEW", {kNote, kReadme}}},
       "-- OLD          free 1024, total 362496, files 1, subdirectories 1, indexed 12/22/26, "
       "bootable N\n"
       "++ NEW          free 1024, total 362496, files 2, subdirectories 1, indexed 12/22/26, "
       "bootable N\n"},
      {"a disk renamed, its files compared as its own",
       {{"WORK", {kReadme}}, {"GAMES", {kPlay}}},
       {{"WORK", {kReadme}}, {"PLAY", {commented(kPlay, "fun")}}},
       ">> PLAY         from GAMES\n"
       "*  PLAY     EXE   100000   1/ 2/93  10:30:00  PLAY        \\GAMES  comment (none) -> "
       "\"fun\"\n"},
      {"two disks alike both removed: no rename",
       {{"ONE", {kPlay}}, {"TWO", {kPlay}}},
       {{"THREE", {kPlay}}},
       "-- ONE          free 1024, total 362496, files 1, subdirectories 1, indexed 12/22/26, "
       "bootable N\n"
       "-- TWO          free 1024, total 362496, files 1, subdirectories 1, indexed 12/22/26, "
       "bootable N\n"
       "++ THREE        free 1024, total 362496, files 1, subdirectories 1, indexed 12/22/26, "
       "bootable N\n"},
      {"a disk's own values",
       {{"WORK", {kReadme}}},
       {{"WORK", {kReadme}, 512, 720896, (47 << 9) | (1 << 5) | 3, 'Y'}},
       "~~ WORK         free 1024 -> 512, total 362496 -> 720896, indexed 12/22/26 ->  1/ 3/27, "
       "bootable N -> Y\n"},
      {"catalogues that share nothing",
       {{"ONE", {kReadme}}},
       {{"TWO", {kPlay}}},
       "-- ONE          free 1024, total 362496, files 1, subdirectories 0, indexed 12/22/26, "
       "bootable N\n"
       "++ TWO          free 1024, total 362496, files 1, subdirectories 1, indexed 12/22/26, "
       "bootable N\n"},
  };
  return all;
}

TEST(Changes, EachKindAsTheListingSaysIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(diff_of(c.before, c.after).listing, c.listing);
  }
}

TEST(Changes, SummaryCountsEachKind) {
  const DCatalogue before = {{"WORK", {kReadme, kPlay, kNote}}, {"GONE", {}}, {"OLDNAME", {kPlay}}};
  const DCatalogue after = {{"WORK",
                             {commented(kReadme, "x"), file("\\GAMES", "PLAY", "EXE", 5),
                              file("\\MOVED", "NOTE", "TXT", 10), file("\\", "NEW", "")}},
                            {"NEWNAME", {kPlay}},
                            {"FRESH", {}, 2048}};
  EXPECT_EQ(diff_of(before, after).summary,
            "disks: 1 added, 1 removed, 1 renamed, 1 changed; files: 1 added, 0 removed, 1 "
            "changed, 1 commented, 1 moved");
  EXPECT_EQ(diff_of(before, before).summary,
            "disks: 0 added, 0 removed, 0 renamed, 0 changed; files: 0 added, 0 removed, 0 "
            "changed, 0 commented, 0 moved");
}

TEST(Changes, RecordsCarryTheOldAndNewValues) {
  const DCatalogue before = {{"WORK", {commented(kNote, "a, \"b\""), kReadme}}, {"GAMES", {kPlay}}};
  const DCatalogue after = {
      {"WORK", {file("\\NEW", "NOTE", "TXT", 10), file("\\", "README", "", 9)}}, {"PLAY", {kPlay}}};
  EXPECT_EQ(
      diff_of(before, after, DiffFormat::kJson).listing,
      "{\"change\":\"changed\",\"disk\":\"WORK\",\"path\":\"\\\\\",\"name\":\"README\","
      "\"ext\":\"\",\"differs\":\"size\",\"old_size\":1234,\"new_size\":9,"
      "\"old_date\":\"1993-01-02\",\"new_date\":\"1993-01-02\",\"old_time\":\"10:30:00\","
      "\"new_time\":\"10:30:00\",\"old_category\":null,\"new_category\":null,"
      "\"old_comment\":null,\"new_comment\":null}\n"
      "{\"change\":\"moved\",\"disk\":\"WORK\",\"path\":\"\\\\NEW\",\"name\":\"NOTE\","
      "\"ext\":\"TXT\",\"old_path\":\"\\\\DOCS\",\"old_size\":10,\"new_size\":10,"
      "\"old_date\":\"1993-01-02\",\"new_date\":\"1993-01-02\",\"old_time\":\"10:30:00\","
      "\"new_time\":\"10:30:00\",\"old_category\":null,\"new_category\":null,"
      "\"old_comment\":\"a, \\\"b\\\"\",\"new_comment\":null}\n"
      "{\"change\":\"commented\",\"disk\":\"WORK\",\"path\":\"\\\\NEW\",\"name\":\"NOTE\","
      "\"ext\":\"TXT\",\"differs\":\"comment\",\"old_size\":10,\"new_size\":10,"
      "\"old_date\":\"1993-01-02\",\"new_date\":\"1993-01-02\",\"old_time\":\"10:30:00\","
      "\"new_time\":\"10:30:00\",\"old_category\":null,\"new_category\":null,"
      "\"old_comment\":\"a, \\\"b\\\"\",\"new_comment\":null}\n"
      "{\"change\":\"disk-renamed\",\"disk\":\"PLAY\",\"old_disk\":\"GAMES\",\"old_free\":1024,"
      "\"new_free\":1024,\"old_total\":362496,\"new_total\":362496,\"old_files\":1,"
      "\"new_files\":1,\"old_subdirectories\":1,\"new_subdirectories\":1,"
      "\"old_indexed\":\"2026-12-22\",\"new_indexed\":\"2026-12-22\","
      "\"old_bootable\":false,\"new_bootable\":false}\n");
  const std::string csv = diff_of(before, after, DiffFormat::kCsv).listing;
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")),
            "change,disk,path,name,ext,old_disk,old_path,differs,old_size,new_size,old_date,"
            "new_date,old_time,new_time,old_category,new_category,old_comment,new_comment,"
            "old_free,new_free,old_total,new_total,old_files,new_files,old_subdirectories,"
            "new_subdirectories,old_indexed,new_indexed,old_bootable,new_bootable");
  EXPECT_NE(csv.find("\r\nmoved,WORK,\\NEW,NOTE,TXT,,\\DOCS,,10,10,1993-01-02,1993-01-02,"
                     "10:30:00,10:30:00,,,\"a, \"\"b\"\"\",,,,,,,,,,,,,\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\ndisk-renamed,PLAY,,,,GAMES,,,,,,,,,,,,,1024,1024,362496,362496,1,1,1,1,"
                     "2026-12-22,2026-12-22,N,N\r\n"),
            std::string::npos)
      << csv;
}

}  // namespace
}  // namespace disklore::test
