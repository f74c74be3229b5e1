// The export's duplicates report over copies on several disks of its one
// catalogue: a file's date and its time are both part of what makes two
// files the same.
#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "support/copies_catalogue.h"

namespace disklore::test {
namespace {

TEST(ExportDuplicates, CopiesOnSeveralDisksWithTheirDateAndTime) {
  TestPlatform t;
  t.make_tables();
  build_copies_catalogue(t.ctx);
  CoreMeter core;
  const LoadResult r = load_bytes(database_bytes(t), core);
  ASSERT_EQ(r.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(report_of(r.tables, ExportReport::kDuplicates, ExportFormat::kCsv),
            "group,name,ext,size,date,time,copies,wasted,disk,path\r\n"
            "1,GAME,EXE,5000,1993-06-10,14:20:30,3,10000,A,\\\r\n"
            "1,GAME,EXE,5000,1993-06-10,14:20:30,3,10000,B,\\GAMES\r\n"
            "1,GAME,EXE,5000,1993-06-10,14:20:30,3,10000,C,\\\r\n"
            "2,DATE,TXT,300,1993-06-11,14:20:30,2,300,B,\\GAMES\r\n"
            "2,DATE,TXT,300,1993-06-11,14:20:30,2,300,C,\\\r\n"
            "3,TIME,TXT,200,1993-06-10,14:20:32,2,200,B,\\GAMES\r\n"
            "3,TIME,TXT,200,1993-06-10,14:20:32,2,200,C,\\\r\n");
  EXPECT_EQ(
      report_of(r.tables, ExportReport::kDuplicates, ExportFormat::kJson),
      R"({"name":"GAME","ext":"EXE","size":5000,"date":"1993-06-10","time":"14:20:30","copies":3,"wasted":10000,"same_bytes":false,"places":[{"disk":"A","path":"\\"},{"disk":"B","path":"\\GAMES"},{"disk":"C","path":"\\"}]}
{"name":"DATE","ext":"TXT","size":300,"date":"1993-06-11","time":"14:20:30","copies":2,"wasted":300,"same_bytes":false,"places":[{"disk":"B","path":"\\GAMES"},{"disk":"C","path":"\\"}]}
{"name":"TIME","ext":"TXT","size":200,"date":"1993-06-10","time":"14:20:32","copies":2,"wasted":200,"same_bytes":false,"places":[{"disk":"B","path":"\\GAMES"},{"disk":"C","path":"\\"}]}
)");
}

}  // namespace
}  // namespace disklore::test
