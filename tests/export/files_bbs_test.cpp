// The FILES.BBS report: a list per disk and subdirectory that holds files,
// lines in the board's columns, control bytes dropped, CR LF.

#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "export/export_options.h"
#include "platform/clock.h"

namespace disklore::test {
namespace {

TEST(FilesBbs, AListForEachDiskAndSubdirectoryWithFiles) {
  TestPlatform t;
  t.make_tables();
  Context& ctx = t.ctx;
  add_disk(ctx, "WORK       ", 362496, 1024, 3, 2, pack_date(1991, 3, 15), 'N');
  add_disk(ctx,
           "ARC\x1b"
           "HIVE    ",
           1457664, 4096, 2, 1, pack_date(1991, 4, 1), 'N');
  add_subdir(ctx, "\\EMPTY", 0);
  add_subdir(ctx, "\\GAMES", 0);
  add_subdir(ctx, "\\OLD", 1);
  // Files out of list order: each list keeps its files in catalogue order.
  add_file(ctx, {"PLAY", "EXE", pack_date(1990, 1, 5), pack_time(23, 59, 58), 100000, 0, 2,
                 "Shoot \x1b[2Jthem\x7f all\x01", "GAMES"});
  add_file(ctx, {"README", "", pack_date(1991, 12, 31), 0, 1234, 0, 0, std::nullopt, "DOCS"});
  add_file(ctx, {"N\x07"
                 "AME",
                 "T\x01X", pack_date(2003, 7, 4), 0, 7, 1, 0, "", std::nullopt});
  add_file(ctx, {"BIG", "ZIP", pack_date(1995, 10, 20), 0, 0xFFFFFFFF, 1, 3, "4 GiB less a byte",
                 std::nullopt});
  add_file(ctx,
           {"DOOM", "WAD", pack_date(1993, 12, 10), 0, 11159603, 0, 2, "Episode 1", std::nullopt});
  CoreMeter core;
  const LoadResult loaded = load_bytes(database_bytes(t), core);
  ASSERT_EQ(loaded.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(report_of(loaded.tables, ExportReport::kFilesBbs, ExportFormat::kCsv),
            "WORK:\\\r\n"
            "README           1234  12-31-91\r\n"
            "\r\n"
            "WORK:\\GAMES\r\n"
            "PLAY.EXE       100000  01-05-90  Shoot [2Jthem all\r\n"
            "DOOM.WAD      11159603  12-10-93  Episode 1\r\n"
            "\r\n"
            "ARCHIVE:\\\r\n"
            "NAME.TX             7  07-04-03  \r\n"
            "\r\n"
            "ARCHIVE:\\OLD\r\n"
            "BIG.ZIP       4294967295  10-20-95  4 GiB less a byte\r\n");
  // The format makes no difference.
  EXPECT_EQ(report_of(loaded.tables, ExportReport::kFilesBbs, ExportFormat::kJson),
            report_of(loaded.tables, ExportReport::kFilesBbs, ExportFormat::kCsv));
}

TEST(FilesBbs, ChosenOnTheCommandLine) {
  EXPECT_EQ(parse_export_options({"--files-bbs"}).report, ExportReport::kFilesBbs);
  EXPECT_EQ(parse_export_options({"--files-bbs", "--files"}).report, ExportReport::kFiles);
}

}  // namespace
}  // namespace disklore::test
