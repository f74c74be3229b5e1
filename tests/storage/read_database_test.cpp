// The loader reads every subdirectory and file entry its buffer holds whole
// in place, and one that may cross the buffer's end from the stream. Both readings must
// give the same records, texts, outcome and progress: here the same bytes
// are read once from a stream that hands them over whole and once from one
// that hands over a few at a time, so that no entry is ever read in place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/read_database.h"
#include "storage/write_database.h"
#include "storage/written_database.h"
#include "support/memory_files.h"
#include "support/sample_database.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

// A stream over `bytes` that gives at most `step` bytes a read.
class TrickleStream : public Stream {
 public:
  TrickleStream(std::string bytes, size_t step) : bytes_(std::move(bytes)), step_(step) {}
  size_t read(void* buffer, size_t n) override {
    const size_t k = std::min({n, step_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return true; }
  bool close() override { return true; }

 private:
  std::string bytes_;
  size_t step_;
  size_t at_ = 0;
};

// A file record as read, texts and all.
struct Record {
  std::string name, ext;
  uint16_t date = 0, time = 0, disk = 0, subdir = 0;
  uint32_t size = 0;
  std::optional<std::string> comment, category;
  bool operator==(const Record&) const = default;
};

std::optional<std::string> text_of(const Text& t) {
  return t ? std::optional<std::string>(std::string(*t)) : std::nullopt;
}

struct Read {
  LoadResult result;
  std::vector<Record> files;
  std::vector<std::string> paths, disks;
  std::vector<uint16_t> dirdisk;
};

// Large blocks from the heap, as the host gives them.
class HeapBlocks : public LargeBlocks {
 public:
  char* take(size_t n, size_t* size) override {
    ++taken;
    *size = n;
    return new char[n];
  }
  void give(char* block, size_t) override { delete[] block; }
  int taken = 0;
};

Read read_with_step(const std::string& bytes, size_t step, LargeBlocks* blocks = nullptr) {
  TrickleStream in(bytes, step);
  Reader r(in);
  static CoreMeter core;  // outlives the records of every read
  core.set_large_blocks(blocks);
  Read got;
  got.result = read_database(r, LoadLimits{65535, 65535, 65535}, core);
  for (const Owned<FileRec>& f : got.result.tables.files)
    got.files.push_back(Record{std::string(f->name_sv()), std::string(f->ext_sv()), f->date,
                               f->time, f->disk, f->subdir, f->size, text_of(f->comment),
                               text_of(f->category)});
  for (const Text& p : got.result.tables.paths) got.paths.emplace_back(*p);
  for (const Owned<DiskRec>& d : got.result.tables.disks) got.disks.emplace_back(d->name.data());
  got.dirdisk = got.result.tables.dirdisk;
  return got;
}

// The bytes read whole and a few at a time give the same load.
void expect_same_load(const std::string& bytes, const std::string& what) {
  const Read whole = read_with_step(bytes, kStreamBuffer);
  const Read trickled = read_with_step(bytes, 7);
  EXPECT_EQ(whole.result.outcome, trickled.result.outcome) << what;
  EXPECT_EQ(whole.result.progress.disk, trickled.result.progress.disk) << what;
  EXPECT_EQ(whole.result.progress.subdir, trickled.result.progress.subdir) << what;
  EXPECT_EQ(whole.result.progress.file, trickled.result.progress.file) << what;
  EXPECT_EQ(whole.result.progress.file_fixed_read, trickled.result.progress.file_fixed_read)
      << what;
  EXPECT_EQ(whole.files, trickled.files) << what;
  EXPECT_EQ(whole.paths, trickled.paths) << what;
  EXPECT_EQ(whole.disks, trickled.disks) << what;
  EXPECT_EQ(whole.dirdisk, trickled.dirdisk) << what;
}

// Texts of every length up to past the line buffer, with NULs and 8-bit
// bytes at every place a 32-byte look at a line can meet them.
std::string long_texts() {
  return written([](Context& ctx) {
    build_catalogue(ctx, 600);
    CoreMeter& core = ctx.core();
    for (uint16_t f = 0; f < ctx.db.nf; ++f) {
      const size_t n = f % 300;
      std::string text(n, static_cast<char>('a' + f % 26));
      if (n > 0 && f % 3 == 0) text[(f / 3) % n] = '\0';
      if (n > 0 && f % 5 == 0) text[(f / 5) % n] = '\x8A';
      ctx.db.file(f).comment = f % 4 == 1 ? Text() : make_text(core, text.substr(0, 254));
      ctx.db.file(f).category = f % 7 == 2 ? Text() : make_text(core, text.substr(0, f % 40));
    }
  });
}

// A catalogue large enough that its records are carved from one large
// block reads as it does without one.
TEST(ReadDatabase, ALargeCatalogueLoadsTheSameIntoALargeBlock) {
  const std::string bytes = written([](Context& ctx) { build_catalogue(ctx, 30000); }, 30000);
  HeapBlocks blocks;
  const Read whole = read_with_step(bytes, kStreamBuffer, &blocks);
  EXPECT_EQ(blocks.taken, 1);
  const Read trickled = read_with_step(bytes, 7);
  ASSERT_EQ(whole.result.outcome, LoadOutcome::kComplete);
  EXPECT_EQ(whole.files, trickled.files);
  EXPECT_EQ(whole.paths, trickled.paths);
}

TEST(ReadDatabase, EntriesReadInPlaceAreReadAsFromTheStream) {
  const std::string small = unhex(kSmallDatabaseHex);
  const std::string texts = long_texts();
  ASSERT_GT(texts.size(), kStreamBuffer);
  const std::string cases[] = {
      small,
      written(build_rich),
      texts,
      // Root of disk FFFFh, Root misnamed, a subdirectory's disk out of
      // range, a path cut at a NUL.
      patched(small, 46, "\xFF\xFF"),
      patched(small, 48, "X"),
      patched(small, 53, "\x01"),
      patched(small, 57, std::string("\0", 1)),
      // A file's disk number out of range, a subdirectory of another disk.
      patched(small, 110, "\x01"),
      patched(small, 112, "\x02"),
      // A NUL and an 8Ah inside a comment; a marker other than "C".
      patched(small, 115, std::string("f\0n", 3)).insert(120, std::string("\0X", 2)),
      patched(small, 115, "\xE6\xF5\xEE").insert(118, "\x8A"),
      patched(small, 87, "X").insert(88, "hi\n"),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    expect_same_load(cases[i], "case " + std::to_string(i));
    expect_same_load(cases[i] + std::string(600, 'x'), "case " + std::to_string(i) + ", longer");
  }
  // Lines that fill the line buffer, and none, with or without bytes after.
  for (size_t n = 253; n <= 257; ++n)
    for (const std::string& after :
         {std::string(), std::string(600, '\n'), std::string(600, 'x')}) {
      std::string f = small;
      f.replace(115, 3, std::string(n, 'w'));
      expect_same_load(f + after, "comment of " + std::to_string(n));
    }
  // Cut anywhere, and near the reader's first buffer's end above all.
  for (size_t len = 0; len <= small.size(); ++len)
    expect_same_load(small.substr(0, len), "prefix of " + std::to_string(len));
  for (size_t len = kStreamBuffer - 700; len < kStreamBuffer + 700; len += 3)
    expect_same_load(texts.substr(0, len), "long prefix of " + std::to_string(len));
}

}  // namespace
}  // namespace disklore::test
