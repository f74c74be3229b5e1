// The checksums in the export: a file's crc32, md5 and sha1 after its
// other fields, a disk's first image with its size and checksums; read by
// the real program from the checksums file beside the catalogue, whose
// damaged lines make it exit 1 after writing what was good.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/run_tool.h"
#include "storage/sum_file.h"

namespace disklore::test {
namespace {

constexpr char kMd5[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char kSha1[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";

Sums empty_file() {
  Sums s;
  EXPECT_TRUE(parse_sum_hex("00000000", SumKind::kCrc32, &s));
  EXPECT_TRUE(parse_sum_hex(kMd5, SumKind::kMd5, &s));
  EXPECT_TRUE(parse_sum_hex(kSha1, SumKind::kSha1, &s));
  return s;
}

// The small catalogue (WORK: README, \GAMES\PLAY.EXE) with checksums on
// README and an image for WORK, its SHA-1 alone known.
struct WithSums : ::testing::Test {
  WithSums() {
    t.make_tables();
    build_small(t.ctx);
    bytes = database_bytes(t);
    loaded = load_bytes(bytes, core);
    sums.set_file(*loaded.tables.files[0], empty_file());
    Sums image;
    EXPECT_TRUE(parse_sum_hex(kSha1, SumKind::kSha1, &image));
    sums.set_images(*loaded.tables.disks[0], {ImageSums{"WORK.IMG", 368640, image}});
  }
  std::string sum_file() {
    MemoryFiles f;
    Created c = f.create_new("S");
    EXPECT_TRUE(write_sums(records_of(loaded.tables), sums, *c.stream));
    return *f.get("S");
  }
  TestPlatform t;
  CoreMeter core;
  std::string bytes;
  LoadResult loaded;
  SumTable sums;
};

const std::string kFilesCsv =
    std::string("disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n") +
    "WORK,\\,README,,1234,2026-12-01,10:30:00,,,00000000," + kMd5 + "," + kSha1 + "\r\n" +
    "WORK,\\GAMES,PLAY,EXE,100000,1990-01-15,23:59:58,,fun,,,\r\n";

TEST_F(WithSums, FilesAndDisksCarryTheirChecksums) {
  EXPECT_EQ(report_of(loaded.tables, ExportReport::kFiles, ExportFormat::kCsv, sums), kFilesCsv);
  EXPECT_EQ(report_of(loaded.tables, ExportReport::kFiles, ExportFormat::kJson, sums),
            std::string(R"({"disk":"WORK","path":"\\","name":"README","ext":"","size":1234,)") +
                R"("date":"2026-12-01","time":"10:30:00","category":null,"comment":null,)" +
                R"("crc32":"00000000","md5":")" + kMd5 + R"(","sha1":")" + kSha1 + "\"}\n" +
                R"({"disk":"WORK","path":"\\GAMES","name":"PLAY","ext":"EXE","size":100000,)" +
                R"("date":"1990-01-15","time":"23:59:58","category":"","comment":"fun",)" +
                R"("crc32":null,"md5":null,"sha1":null})" + "\n");
  EXPECT_EQ(report_of(loaded.tables, ExportReport::kDisks, ExportFormat::kCsv, sums),
            std::string("name,free,total,files,subdirectories,indexed,bootable,image,image_size,"
                        "image_crc32,image_md5,image_sha1\r\n") +
                "WORK,1024,362496,2,1,2026-12-22,N,WORK.IMG,368640,,," + kSha1 + "\r\n");
  EXPECT_EQ(
      report_of(loaded.tables, ExportReport::kDisks, ExportFormat::kJson, sums),
      std::string(R"({"name":"WORK","free":1024,"total":362496,"files":2,"subdirectories":1,)") +
          R"("indexed":"2026-12-22","bootable":false,"image":"WORK.IMG","image_size":368640,)" +
          R"("image_crc32":null,"image_md5":null,"image_sha1":")" + kSha1 + "\"}\n");
}

// A file with some of its checksums known: each known one in its field,
// the others empty in CSV and null in JSON.
TEST_F(WithSums, AFileWithSomeChecksumsKnownHasTheRestEmpty) {
  struct Case {
    const char* crc32;
    const char* md5;
    const char* sha1;
    std::string csv, json;
  };
  const std::vector<Case> cases = {
      {"89abcdef", nullptr, nullptr, "89abcdef,,", R"("crc32":"89abcdef","md5":null,"sha1":null)"},
      {nullptr, kMd5, nullptr, std::string(",") + kMd5 + ",",
       std::string(R"("crc32":null,"md5":")") + kMd5 + R"(","sha1":null)"},
      {nullptr, nullptr, kSha1, std::string(",,") + kSha1,
       std::string(R"("crc32":null,"md5":null,"sha1":")") + kSha1 + "\""},
      {"0000ffff", nullptr, kSha1, std::string("0000ffff,,") + kSha1,
       std::string(R"("crc32":"0000ffff","md5":null,"sha1":")") + kSha1 + "\""},
  };
  for (const Case& c : cases) {
    Sums s;
    if (c.crc32 != nullptr) {
      EXPECT_TRUE(parse_sum_hex(c.crc32, SumKind::kCrc32, &s));
    }
    if (c.md5 != nullptr) {
      EXPECT_TRUE(parse_sum_hex(c.md5, SumKind::kMd5, &s));
    }
    if (c.sha1 != nullptr) {
      EXPECT_TRUE(parse_sum_hex(c.sha1, SumKind::kSha1, &s));
    }
    sums.set_file(*loaded.tables.files[1], s);
    const std::string csv =
        report_of(loaded.tables, ExportReport::kFiles, ExportFormat::kCsv, sums);
    EXPECT_EQ(csv.substr(csv.rfind("fun,") + 4), c.csv + "\r\n") << c.csv;
    const std::string json =
        report_of(loaded.tables, ExportReport::kFiles, ExportFormat::kJson, sums);
    EXPECT_EQ(json.substr(json.rfind("\"fun\",") + 6), c.json + "}\n") << c.json;
  }
}

TEST_F(WithSums, TheProgramReadsTheChecksumsFileBesideTheCatalogue) {
  Scratch dir;
  dir.put("WORK.DIR", bytes);
  dir.put("WORK.DIR.SUM", sum_file());
  Ran r = dir.run({DISKLORE_EXPORT_BINARY, "WORK.DIR"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, kFilesCsv);
  // A damaged line is named and dropped; the rest is written; status 1.
  dir.put("WORK.DIR.SUM", sum_file() + "file\tWORK\tbroken\n");
  r = dir.run({DISKLORE_EXPORT_BINARY, "WORK.DIR"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "disklore-export: WORK.DIR.SUM line 4: not 10 fields parted by tabs, dropped\n");
  EXPECT_EQ(r.out, kFilesCsv);
}

}  // namespace
}  // namespace disklore::test
