// The find's scan of a catalogue against the loader of G: on every file,
// good or damaged, whatever it skips, the same verdict, the same report of
// the damage and, for the files it wants, the same records.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/export_options.h"
#include "storage/read_database.h"
#include "storage/write_database.h"
#include "storage/written_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// Which files a visitor wants: none (every text passed over), all, or
// every other one.
enum class Wants { kNone, kAll, kOdd };

// A file as the scan handed it over, texts and all.
struct Taken {
  uint16_t index = 0;
  std::string name, ext;
  uint16_t date = 0, time = 0, disk = 0, subdir = 0;
  uint32_t size = 0;
  std::optional<std::string> comment, category;
  bool operator==(const Taken&) const = default;
};

class Recorder : public FileVisitor {
 public:
  explicit Recorder(Wants w) : wants_(w) {}
  void begin_files(LoadedTables& tables, uint16_t nf) override {
    begun = true;
    disks = tables.disks.size();
    paths = tables.paths.size();
    nf_ = nf;
  }
  bool wants(uint16_t index, const FileRec&) override {
    return wants_ == Wants::kAll || (wants_ == Wants::kOdd && index % 2 == 1);
  }
  bool take(uint16_t index, const FileRec& f, const FileTexts& t) override {
    Taken k{index,
            std::string(f.name_sv()),
            std::string(f.ext_sv()),
            f.date,
            f.time,
            f.disk,
            f.subdir,
            f.size,
            std::nullopt,
            std::nullopt};
    if (t.has_comment) k.comment = std::string(t.comment);
    if (t.has_category) k.category = std::string(t.category);
    taken.push_back(k);
    return true;
  }
  bool begun = false;
  size_t disks = 0, paths = 0;
  uint16_t nf_ = 0;
  std::vector<Taken> taken;

 private:
  Wants wants_;
};

Taken as_taken(uint16_t index, const FileRec& f) {
  Taken k{index,
          std::string(f.name_sv()),
          std::string(f.ext_sv()),
          f.date,
          f.time,
          f.disk,
          f.subdir,
          f.size,
          std::nullopt,
          std::nullopt};
  if (f.comment) k.comment = std::string(*f.comment);
  if (f.category) k.category = std::string(*f.category);
  return k;
}

LoadResult read_bytes(const std::string& bytes, FileVisitor* scan) {
  MemoryFiles files;
  files.put("DB", bytes);
  auto in = files.open("DB", OpenMode::kReadBinary);
  Reader r(*in);
  static CoreMeter core;  // outlives the records of every result
  const LoadLimits limits{kLimitMax, kLimitMax, kLimitMax};
  return scan ? scan_database(r, limits, core, *scan) : read_database(r, limits, core);
}

// The scan of `bytes` under every kind of wanting gives the loader's
// outcome, progress and message, and takes the loader's records.
void expect_same_verdict(const std::string& bytes, const std::string& what) {
  const LoadResult loaded = read_bytes(bytes, nullptr);
  for (Wants w : {Wants::kNone, Wants::kAll, Wants::kOdd}) {
    Recorder rec(w);
    const LoadResult scanned = read_bytes(bytes, &rec);
    const std::string how = what + ", wanting " + std::to_string(static_cast<int>(w));
    ASSERT_EQ(scanned.outcome, loaded.outcome) << how;
    EXPECT_EQ(load_failure(scanned, "X.DIR"), load_failure(loaded, "X.DIR")) << how;
    EXPECT_EQ(scanned.progress.disk, loaded.progress.disk) << how;
    EXPECT_EQ(scanned.progress.subdir, loaded.progress.subdir) << how;
    EXPECT_EQ(scanned.progress.file, loaded.progress.file) << how;
    EXPECT_EQ(scanned.progress.file_fixed_read, loaded.progress.file_fixed_read) << how;
    EXPECT_EQ(scanned.nv, loaded.nv) << how;
    EXPECT_EQ(scanned.ns, loaded.ns) << how;
    EXPECT_EQ(scanned.nf, loaded.nf) << how;
    if (loaded.outcome != LoadOutcome::kComplete) continue;
    ASSERT_TRUE(rec.begun) << how;
    EXPECT_EQ(rec.disks, loaded.tables.disks.size()) << how;
    EXPECT_EQ(rec.paths, loaded.tables.paths.size()) << how;
    std::vector<Taken> expected;
    for (size_t i = 0; i < loaded.tables.files.size(); ++i)
      if (w == Wants::kAll || (w == Wants::kOdd && i % 2 == 1))
        expected.push_back(as_taken(static_cast<uint16_t>(i), *loaded.tables.files[i]));
    EXPECT_EQ(rec.taken, expected) << how;
  }
}

TEST(FindScan, EveryTruncationOfAGoodFileFailsAsTheLoadFails) {
  for (const std::string& good : {unhex(kSmallDatabaseHex), written(build_rich)})
    for (size_t len = 0; len <= good.size(); ++len)
      expect_same_verdict(good.substr(0, len), "prefix of " + std::to_string(len));
}

TEST(FindScan, DamagedFilesFailAsTheLoadFails) {
  const std::string small = unhex(kSmallDatabaseHex);
  // Version 1: no category markers.
  std::string v1 = small;
  v1.replace(119, 2, "");
  v1.replace(88, 1, "");
  v1.replace(9, 4, "1.00");
  const std::string cases[] = {
      v1,
      "",
      patched(small, 0, "DISKLORF"),
      patched(small, 16, std::string("\0\0", 2)),
      patched(small, 18, "\xFF\xFF"),
      patched(small, 48, "X"),
      patched(small, 53, "\x01"),
      patched(small, 110, "\x01"),
      patched(small, 112, "\x02"),
      patched(small, 87, "X").insert(88, "hi\n"),
      patched(small, 115, "\xE6\xF5\xEE").insert(118, "\x8A"),
      patched(small, 115, std::string("f\0n", 3)).insert(120, std::string("\0X", 2)),
      small + "trailing",
  };
  // With bytes after them, every entry is read whole from the buffer.
  for (size_t i = 0; i < std::size(cases); ++i) {
    expect_same_verdict(cases[i], "case " + std::to_string(i));
    expect_same_verdict(cases[i] + std::string(600, 'x'), "case " + std::to_string(i) + ", longer");
  }
}

// Texts of 253 to 257 bytes: a line that fills the loader's line buffer
// loses its last byte and leaves the rest to be read as what follows. With
// bytes after the last file, the whole entry is in the reader's buffer.
TEST(FindScan, LinesThatFillTheLineBufferAreReadAsTheLoadReadsThem) {
  const std::string small = unhex(kSmallDatabaseHex);
  for (size_t n = 253; n <= 257; ++n)
    for (const std::string& after :
         {std::string(), std::string(600, '\n'), std::string(600, 'x')}) {
      std::string f = small;
      f.replace(115, 3, std::string(n, 'w'));
      expect_same_verdict(f + after, "comment of " + std::to_string(n) + " and " +
                                         std::to_string(after.size()) + " bytes after");
    }
}

// A catalogue larger than the reader's buffer: its entries cross from one
// buffer's worth to the next.
TEST(FindScan, ACatalogueOfManyBuffersIsReadAsTheLoadReadsIt) {
  TestPlatform t;
  t.make_tables();
  build_catalogue(t.ctx, 3000);
  for (uint16_t f = 0; f < t.ctx.db.nf; ++f)
    if (f % 3 == 0)
      t.ctx.db.file(f).comment = make_text(t.core, std::string(f % 200, 'c'));
    else if (f % 3 == 1)
      t.ctx.db.file(f).comment = Text();
  MemoryFiles files;
  {
    auto out = files.open("X", OpenMode::kWriteBinary);
    ASSERT_TRUE(write_database(t.ctx.db, *out));
  }
  const std::string good = *files.get("X");
  ASSERT_GT(good.size(), kStreamBuffer + 1000);
  expect_same_verdict(good, "whole");
  for (size_t len = kStreamBuffer - 600; len < kStreamBuffer + 600; len += 7)
    expect_same_verdict(good.substr(0, len), "prefix of " + std::to_string(len));
}

}  // namespace
}  // namespace disklore::test
