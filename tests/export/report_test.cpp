#include "export/export_report.h"

#include <gtest/gtest.h>

#include <string>

#include "export/export_fields.h"
#include "export/export_fixture.h"
#include "export/export_options.h"
#include "export/export_text.h"

namespace disklore::test {
namespace {

// Two disks holding copies of one another's files: PLAY.EXE three times
// (twice on BACKUP), NOTES.TXT on both, README only on WORK, and one file
// whose date and time are no real ones.
void build_copies(Context& ctx) {
  add_disk(ctx, "WORK       ", 362496, 1024, 3, 1, pack_date(1991, 3, 15), 'Y');
  add_disk(ctx, "BACKUP     ", 1457664, 40960, 4, 2, pack_date(1991, 4, 1), 'N');
  add_subdir(ctx, "\\GAMES", 0);
  add_subdir(ctx, "\\OLD", 1);
  add_subdir(ctx, "\\OLD\\GAMES", 1);
  const uint16_t d = pack_date(1990, 1, 15), tm = pack_time(23, 59, 58);
  add_file(ctx, {"README", "", pack_date(1991, 3, 1), pack_time(10, 30, 0), 1234, 0, 0,
                 std::nullopt, std::nullopt});
  add_file(ctx, {"PLAY", "EXE", d, tm, 100000, 0, 1, "fun", "GAMES"});
  add_file(ctx, {"NOTES", "TXT", d, tm, 500, 0, 0, "", std::nullopt});
  add_file(ctx, {"PLAY", "EXE", d, tm, 100000, 1, 2, std::nullopt, std::nullopt});
  add_file(ctx, {"NOTES", "TXT", d, tm, 500, 1, 0, std::nullopt, std::nullopt});
  add_file(ctx, {"PLAY", "EXE", d, tm, 100000, 1, 3, std::nullopt, std::nullopt});
  add_file(ctx, {"ODD", "", 0, pack_time(23, 59, 58) + 1, 7, 1, 0, std::nullopt, std::nullopt});
}

struct Copies : ::testing::Test {
  Copies() {
    t.make_tables();
    build_copies(t.ctx);
    loaded = load_bytes(database_bytes(t), core);
  }
  std::string report(ExportReport r, ExportFormat f) { return report_of(loaded.tables, r, f); }
  TestPlatform t;
  CoreMeter core;
  LoadResult loaded;
};

TEST_F(Copies, FilesInTableOrder) {
  ASSERT_EQ(loaded.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(report(ExportReport::kFiles, ExportFormat::kCsv),
            "disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n"
            "WORK,\\,README,,1234,1991-03-01,10:30:00,,,,,\r\n"
            "WORK,\\GAMES,PLAY,EXE,100000,1990-01-15,23:59:58,GAMES,fun,,,\r\n"
            "WORK,\\,NOTES,TXT,500,1990-01-15,23:59:58,,,,,\r\n"
            "BACKUP,\\OLD,PLAY,EXE,100000,1990-01-15,23:59:58,,,,,\r\n"
            "BACKUP,\\,NOTES,TXT,500,1990-01-15,23:59:58,,,,,\r\n"
            "BACKUP,\\OLD\\GAMES,PLAY,EXE,100000,1990-01-15,23:59:58,,,,,\r\n"
            "BACKUP,\\,ODD,,7,,,,,,,\r\n");
  EXPECT_EQ(
      report(ExportReport::kFiles, ExportFormat::kJson),
      R"({"disk":"WORK","path":"\\","name":"README","ext":"","size":1234,"date":"1991-03-01","time":"10:30:00","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null}
{"disk":"WORK","path":"\\GAMES","name":"PLAY","ext":"EXE","size":100000,"date":"1990-01-15","time":"23:59:58","category":"GAMES","comment":"fun","crc32":null,"md5":null,"sha1":null}
{"disk":"WORK","path":"\\","name":"NOTES","ext":"TXT","size":500,"date":"1990-01-15","time":"23:59:58","category":null,"comment":"","crc32":null,"md5":null,"sha1":null}
{"disk":"BACKUP","path":"\\OLD","name":"PLAY","ext":"EXE","size":100000,"date":"1990-01-15","time":"23:59:58","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null}
{"disk":"BACKUP","path":"\\","name":"NOTES","ext":"TXT","size":500,"date":"1990-01-15","time":"23:59:58","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null}
{"disk":"BACKUP","path":"\\OLD\\GAMES","name":"PLAY","ext":"EXE","size":100000,"date":"1990-01-15","time":"23:59:58","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null}
{"disk":"BACKUP","path":"\\","name":"ODD","ext":"","size":7,"date":null,"time":null,"category":null,"comment":null,"crc32":null,"md5":null,"sha1":null}
)");
}

TEST_F(Copies, DisksWithoutTheirBlankFill) {
  EXPECT_EQ(report(ExportReport::kDisks, ExportFormat::kCsv),
            "name,free,total,files,subdirectories,indexed,bootable,image,image_size,image_crc32,"
            "image_md5,image_sha1\r\n"
            "WORK,1024,362496,3,1,1991-03-15,Y,,,,,\r\n"
            "BACKUP,40960,1457664,4,2,1991-04-01,N,,,,,\r\n");
  EXPECT_EQ(
      report(ExportReport::kDisks, ExportFormat::kJson),
      R"({"name":"WORK","free":1024,"total":362496,"files":3,"subdirectories":1,"indexed":"1991-03-15","bootable":true,"image":null,"image_size":null,"image_crc32":null,"image_md5":null,"image_sha1":null}
{"name":"BACKUP","free":40960,"total":1457664,"files":4,"subdirectories":2,"indexed":"1991-04-01","bootable":false,"image":null,"image_size":null,"image_crc32":null,"image_md5":null,"image_sha1":null}
)");
}

TEST_F(Copies, DuplicatesGroupedMostBytesWastedFirst) {
  EXPECT_EQ(report(ExportReport::kDuplicates, ExportFormat::kCsv),
            "group,name,ext,size,date,time,copies,wasted,disk,path\r\n"
            "1,PLAY,EXE,100000,1990-01-15,23:59:58,3,200000,WORK,\\GAMES\r\n"
            "1,PLAY,EXE,100000,1990-01-15,23:59:58,3,200000,BACKUP,\\OLD\r\n"
            "1,PLAY,EXE,100000,1990-01-15,23:59:58,3,200000,BACKUP,\\OLD\\GAMES\r\n"
            "2,NOTES,TXT,500,1990-01-15,23:59:58,2,500,WORK,\\\r\n"
            "2,NOTES,TXT,500,1990-01-15,23:59:58,2,500,BACKUP,\\\r\n");
  EXPECT_EQ(
      report(ExportReport::kDuplicates, ExportFormat::kJson),
      R"({"name":"PLAY","ext":"EXE","size":100000,"date":"1990-01-15","time":"23:59:58","copies":3,"wasted":200000,"same_bytes":false,"places":[{"disk":"WORK","path":"\\GAMES"},{"disk":"BACKUP","path":"\\OLD"},{"disk":"BACKUP","path":"\\OLD\\GAMES"}]}
{"name":"NOTES","ext":"TXT","size":500,"date":"1990-01-15","time":"23:59:58","copies":2,"wasted":500,"same_bytes":false,"places":[{"disk":"WORK","path":"\\"},{"disk":"BACKUP","path":"\\"}]}
)");
}

// With checksums the export groups as the find does: the copies of one
// SHA-1 are the same bytes, and a copy of the same name and stamp with
// other bytes is a group apart that wastes nothing.
TEST_F(Copies, DuplicatesWithChecksumsAreSplitByTheirSha1) {
  auto sha1_of = [](char digit) {
    Sums s;
    EXPECT_TRUE(parse_sum_hex(std::string(40, digit), SumKind::kSha1, &s));
    return s;
  };
  SumTable sums;
  const auto& files = loaded.tables.files;
  sums.set_file(*files[1], sha1_of('a'));  // PLAY.EXE on WORK
  sums.set_file(*files[3], sha1_of('a'));  // PLAY.EXE in BACKUP's \OLD
  sums.set_file(*files[5], sha1_of('b'));  // PLAY.EXE in BACKUP's \OLD\GAMES: other bytes
  sums.set_file(*files[2], sha1_of('c'));  // NOTES.TXT, the same on both
  sums.set_file(*files[4], sha1_of('c'));
  EXPECT_EQ(report_of(loaded.tables, ExportReport::kDuplicates, ExportFormat::kCsv, sums),
            "group,name,ext,size,date,time,copies,wasted,disk,path\r\n"
            "1,PLAY,EXE,100000,1990-01-15,23:59:58,2,100000,WORK,\\GAMES\r\n"
            "1,PLAY,EXE,100000,1990-01-15,23:59:58,2,100000,BACKUP,\\OLD\r\n"
            "2,NOTES,TXT,500,1990-01-15,23:59:58,2,500,WORK,\\\r\n"
            "2,NOTES,TXT,500,1990-01-15,23:59:58,2,500,BACKUP,\\\r\n"
            "3,PLAY,EXE,100000,1990-01-15,23:59:58,1,0,BACKUP,\\OLD\\GAMES\r\n");
  EXPECT_EQ(
      report_of(loaded.tables, ExportReport::kDuplicates, ExportFormat::kJson, sums),
      R"({"name":"PLAY","ext":"EXE","size":100000,"date":"1990-01-15","time":"23:59:58","copies":2,"wasted":100000,"same_bytes":true,"places":[{"disk":"WORK","path":"\\GAMES"},{"disk":"BACKUP","path":"\\OLD"}]}
{"name":"NOTES","ext":"TXT","size":500,"date":"1990-01-15","time":"23:59:58","copies":2,"wasted":500,"same_bytes":true,"places":[{"disk":"WORK","path":"\\"},{"disk":"BACKUP","path":"\\"}]}
{"name":"PLAY","ext":"EXE","size":100000,"date":"1990-01-15","time":"23:59:58","copies":1,"wasted":0,"same_bytes":false,"places":[{"disk":"BACKUP","path":"\\OLD\\GAMES"}]}
)");
}

// Copies that differ in any part of the key, or that are all on one disk,
// are no duplicates.
TEST(Duplicates, OnlyTheSameFileOnAnotherDiskCounts) {
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, "A          ", 0, 0, 0, 1, 0, 'N');
  add_disk(t.ctx, "B          ", 0, 0, 0, 0, 0, 'N');
  add_subdir(t.ctx, "\\SUB", 0);
  const uint16_t d = pack_date(1990, 1, 1), tm = pack_time(12, 0, 0);
  add_file(t.ctx, {"SAME", "ONE", d, tm, 10, 0, 0, std::nullopt, std::nullopt});
  add_file(t.ctx, {"SAME", "ONE", d, tm, 10, 0, 1, std::nullopt, std::nullopt});  // one disk
  add_file(t.ctx, {"K", "", d, tm, 10, 0, 0, std::nullopt, std::nullopt});
  add_file(t.ctx, {"K", "X", d, tm, 10, 1, 0, std::nullopt, std::nullopt});     // ext
  add_file(t.ctx, {"K", "", d, tm, 11, 1, 0, std::nullopt, std::nullopt});      // size
  add_file(t.ctx, {"K", "", d + 1, tm, 10, 1, 0, std::nullopt, std::nullopt});  // date
  add_file(t.ctx, {"K", "", d, tm + 1, 10, 1, 0, std::nullopt, std::nullopt});  // time
  add_file(t.ctx, {"KK", "", d, tm, 10, 1, 0, std::nullopt, std::nullopt});     // name
  CoreMeter core;
  LoadResult r = load_bytes(database_bytes(t), core);
  ASSERT_EQ(r.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(report_of(r.tables, ExportReport::kDuplicates, ExportFormat::kCsv),
            "group,name,ext,size,date,time,copies,wasted,disk,path\r\n");
  EXPECT_EQ(report_of(r.tables, ExportReport::kDuplicates, ExportFormat::kJson), "");
}

// The catalogue's sizes are unsigned 32 bits: 2 GiB and more are no
// negative numbers, in a file's size nor in the bytes its copies waste.
TEST(ExportSizes, TwoGigabytesAndMoreAreUnsigned) {
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, "A          ", 0, 0, 0, 0, 0, 'N');
  add_disk(t.ctx, "B          ", 0, 0, 0, 0, 0, 'N');
  const uint16_t d = pack_date(1990, 1, 1), tm = pack_time(12, 0, 0);
  for (uint16_t disk = 0; disk < 2; ++disk) {
    add_file(t.ctx, {"BIG", "", d, tm, 3221225472u, disk, 0, std::nullopt, std::nullopt});
    add_file(t.ctx, {"FULL", "", d, tm, 0xFFFFFFFF, disk, 0, std::nullopt, std::nullopt});
  }
  add_file(t.ctx, {"FULL", "", d, tm, 0xFFFFFFFF, 1, 0, std::nullopt, std::nullopt});
  CoreMeter core;
  LoadResult r = load_bytes(database_bytes(t), core);
  ASSERT_EQ(r.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(report_of(r.tables, ExportReport::kFiles, ExportFormat::kCsv),
            "disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n"
            "A,\\,BIG,,3221225472,1990-01-01,12:00:00,,,,,\r\n"
            "A,\\,FULL,,4294967295,1990-01-01,12:00:00,,,,,\r\n"
            "B,\\,BIG,,3221225472,1990-01-01,12:00:00,,,,,\r\n"
            "B,\\,FULL,,4294967295,1990-01-01,12:00:00,,,,,\r\n"
            "B,\\,FULL,,4294967295,1990-01-01,12:00:00,,,,,\r\n");
  EXPECT_EQ(
      report_of(r.tables, ExportReport::kDuplicates, ExportFormat::kJson),
      R"({"name":"FULL","ext":"","size":4294967295,"date":"1990-01-01","time":"12:00:00","copies":3,"wasted":8589934590,"same_bytes":false,"places":[{"disk":"A","path":"\\"},{"disk":"B","path":"\\"},{"disk":"B","path":"\\"}]}
{"name":"BIG","ext":"","size":3221225472,"date":"1990-01-01","time":"12:00:00","copies":2,"wasted":3221225472,"same_bytes":false,"places":[{"disk":"A","path":"\\"},{"disk":"B","path":"\\"}]}
)");
}

// A name or a text ends at a NUL, as it did on the PC: what a field holds
// after one is no part of it, in either format, and two copies of a file
// whose name fields differ only after the NUL are the same file.
TEST(ExportNul, ANameOrATextEndsAtItsNul) {
  TestPlatform t;
  t.make_tables();
  add_disk(t.ctx, std::string_view("A\0GARBAGE  ", 11), 0, 0, 0, 1, 0, 'N');
  add_disk(t.ctx, "B          ", 0, 0, 0, 0, 0, 'N');
  add_subdir(t.ctx, std::string_view("\\P\0Q", 4), 0);
  const uint16_t d = pack_date(1990, 1, 1), tm = pack_time(12, 0, 0);
  add_file(t.ctx, {std::string_view("AB\0CD", 5), std::string_view("E\0F", 3), d, tm, 10, 0, 1,
                   std::string_view("a\0b", 3), std::string_view("\0x", 2)});
  add_file(t.ctx, {std::string_view("AB\0XYZ", 6), std::string_view("E\0G", 3), d, tm, 10, 1, 0,
                   std::nullopt, std::nullopt});
  CoreMeter core;
  LoadResult r = load_bytes(database_bytes(t), core);
  ASSERT_EQ(r.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(
      report_of(r.tables, ExportReport::kFiles, ExportFormat::kJson),
      R"({"disk":"A","path":"\\P","name":"AB","ext":"E","size":10,"date":"1990-01-01","time":"12:00:00","category":"","comment":"a","crc32":null,"md5":null,"sha1":null}
{"disk":"B","path":"\\","name":"AB","ext":"E","size":10,"date":"1990-01-01","time":"12:00:00","category":null,"comment":null,"crc32":null,"md5":null,"sha1":null}
)");
  EXPECT_EQ(report_of(r.tables, ExportReport::kFiles, ExportFormat::kCsv),
            "disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n"
            "A,\\P,AB,E,10,1990-01-01,12:00:00,,a,,,\r\n"
            "B,\\,AB,E,10,1990-01-01,12:00:00,,,,,\r\n");
  EXPECT_EQ(report_of(r.tables, ExportReport::kDuplicates, ExportFormat::kCsv),
            "group,name,ext,size,date,time,copies,wasted,disk,path\r\n"
            "1,AB,E,10,1990-01-01,12:00:00,2,10,A,\\P\r\n"
            "1,AB,E,10,1990-01-01,12:00:00,2,10,B,\\\r\n");
}

TEST(ExportText, FieldsOfEachFormat) {
  struct Case {
    std::string bytes, csv, json;
  };
  const Case cases[] = {
      {"", "", R"("")"},
      {"PLAIN", "PLAIN", R"("PLAIN")"},
      {"a,b", R"("a,b")", R"("a,b")"},
      {"say \"hi\"", R"("say ""hi""")", R"("say \"hi\"")"},
      {"back\\slash", "back\\slash", R"("back\\slash")"},
      // Line ends and other controls: a glyph in CSV, an escape in JSON.
      {"a\nb\rc", "a\u25D9b\u266Ac", R"("a\nb\rc")"},
      {std::string("\x1b[2J\x07\x7f\t\b\f", 9), "\u2190[2J\u2022\u2302\u25CB\u25D8\u2640",
       R"("\u001b[2J\u0007\u007f\t\b\f")"},
      {std::string("\0z", 2), " z", R"("\u0000z")"},
      // Code page 437 letters and signs.
      {"caf\x82 \xe1\xff\xdb", "caf\u00E9 \u00DF\u00A0\u2588", "\"caf\u00E9 \u00DF\u00A0\u2588\""},
  };
  for (const Case& c : cases) {
    std::string csv, json;
    append_csv_field(csv, c.bytes);
    append_json_string(json, c.bytes);
    EXPECT_EQ(csv, c.csv) << hex(c.bytes);
    EXPECT_EQ(json, c.json) << hex(c.bytes);
  }
}

TEST(ExportText, DatesAndTimesThatAreNoRealOnesAreNone) {
  EXPECT_EQ(iso_date(pack_date(1980, 1, 1)), "1980-01-01");
  EXPECT_EQ(iso_date(pack_date(2107, 12, 31)), "2107-12-31");
  EXPECT_EQ(iso_date(pack_date(1992, 2, 29)), "1992-02-29");
  EXPECT_EQ(iso_date(pack_date(1993, 2, 29)), std::nullopt);
  EXPECT_EQ(iso_date(pack_date(2000, 2, 29)), "2000-02-29");
  EXPECT_EQ(iso_date(pack_date(2100, 2, 29)), std::nullopt);
  EXPECT_EQ(iso_date(0), std::nullopt);                       // month 0, day 0
  EXPECT_EQ(iso_date(pack_date(1990, 13, 1)), std::nullopt);  // month 13
  EXPECT_EQ(iso_date(pack_date(1990, 4, 31)), std::nullopt);
  EXPECT_EQ(iso_time(0), "00:00:00");
  EXPECT_EQ(iso_time(pack_time(23, 59, 58)), "23:59:58");
  EXPECT_EQ(iso_time(pack_time(24, 0, 0)), std::nullopt);
  EXPECT_EQ(iso_time(pack_time(12, 60, 0)), std::nullopt);
  EXPECT_EQ(iso_time(pack_time(12, 0, 60)), std::nullopt);
}

// The export reads through the loader of G: a damaged file fails the same
// way, with the same progress.
TEST(ExportLoad, DamagedFilesFailAsTheyFailForG) {
  TestPlatform t;
  t.make_tables();
  build_small(t.ctx);
  const std::string good = database_bytes(t);
  CoreMeter core;
  EXPECT_EQ(load_bytes(good, core).outcome, LoadOutcome::kComplete);
  EXPECT_EQ(load_bytes("", core).outcome, LoadOutcome::kReadError);
  EXPECT_EQ(load_bytes("NOTADB\n2.01\n", core).outcome, LoadOutcome::kNotDatabase);
  {
    LoadResult cut = load_bytes(good.substr(0, 100), core);
    EXPECT_EQ(cut.outcome, LoadOutcome::kReadError);
    EXPECT_EQ(cut.progress.file, 1);
  }
  std::string bad_disk = good;
  bad_disk[83] = 5;  // README's disk number
  EXPECT_EQ(load_bytes(bad_disk, core).outcome, LoadOutcome::kReadError);
  EXPECT_EQ(core.used(), 0u);  // everything made was given back
}

// The message for a damaged file says where the reading stopped, in the
// user's words: never the loader's counters.
TEST(ExportLoad, ADamagedFileSaysWhereItGoesWrong) {
  TestPlatform t;
  t.make_tables();
  build_small(t.ctx);
  const std::string good = database_bytes(t);
  std::string two_disks = good;
  two_disks[14] = 2;
  std::string bad_disk = good;
  bad_disk[83] = 5;  // README's disk number
  const std::string no_disks = std::string("DISKLORE\n2.01\n\0\0\1\0\0\0\0\0Ro", 25);
  const std::string heading =
      "its heading (the version and the counts of disks, subdirectories and files) is cut short or "
      "wrong";
  struct Case {
    std::string bytes, where;
  };
  const Case cases[] = {
      {"", heading},
      {good.substr(0, 16), heading},
      {two_disks.substr(0, 30), "the entry of disk 1 of 2 is cut short or wrong"},
      {good.substr(0, 30),
       "the entry of disk 1 of 1, or of the subdirectory Root after it, is cut short or wrong"},
      {good.substr(0, 50),
       "the entry of disk 1 of 1, or of the subdirectory Root after it, is cut short or wrong"},
      {no_disks, "the entry of the subdirectory Root is cut short or wrong"},
      {good.substr(0, 56), "the entry of subdirectory 2 of 2 is cut short or wrong"},
      {good.substr(0, 70), "the entry of file 1 of 2 is cut short or wrong"},
      {good.substr(0, 100), "the entry of file 2 of 2 is cut short or wrong"},
      {bad_disk, "file 1 of 2 is on a disk or in a subdirectory that is not there"},
  };
  for (const Case& c : cases) {
    CoreMeter core;
    const LoadResult r = load_bytes(c.bytes, core);
    EXPECT_EQ(r.outcome, LoadOutcome::kReadError) << c.where;
    EXPECT_EQ(load_failure(r, "OLD.DIR"), "OLD.DIR is damaged: " + c.where);
  }
}

}  // namespace
}  // namespace disklore::test
