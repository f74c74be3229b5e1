// CopyQM images made by dsktrans from mtools diskettes read back as the raw
// images they were made from; the same images with patched headers and cut
// data, and data records written here by hand behind a dsktrans header,
// give exact, bounded results.

#include "platform/host/media/cqm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fat_support.h"
#include "platform/host/media/file_medium.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::count;
using mediatest::expect_diskette_reads_as;
using mediatest::fixture_bytes;
using mediatest::read_whole;
using mediatest::readable;

constexpr size_t kHeader = 133;

std::unique_ptr<Medium> open(const std::string& bytes, std::string* why = nullptr) {
  return open_cqm(make_memory_medium(bytes), why);
}

// `b` with the header byte at `at` set to `v` (and the next to `v` >> 8
// when `wide`), its check byte made right again.
std::string patched(std::string b, size_t at, unsigned v, bool wide = false) {
  b[at] = static_cast<char>(v);
  if (wide) b[at + 1] = static_cast<char>(v >> 8);
  b[0x84] = 0;
  unsigned sum = 0;
  for (size_t i = 0; i < kHeader; ++i) sum += uint8_t(b[i]);
  b[0x84] = static_cast<char>(-sum);
  return b;
}

// Where each data record begins and how many bytes the data holds before
// it, by the tests' own reading of the format; the end of the data last.
struct Boundary {
  size_t at;
  uint64_t decoded;
};
std::vector<Boundary> records_of(const std::string& b) {
  std::vector<Boundary> out;
  size_t p = kHeader + (uint8_t(b[0x6F]) | uint8_t(b[0x70]) << 8);
  uint64_t decoded = 0;
  while (p + 2 <= b.size()) {
    out.push_back({p, decoded});
    const auto c = static_cast<int16_t>(uint8_t(b[p]) | uint8_t(b[p + 1]) << 8);
    p += 2 + (c > 0 ? size_t(c) : 1);
    decoded += c > 0 ? c : -c;
  }
  out.push_back({p, decoded});
  return out;
}

std::string le16(int v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// A dsktrans header made over to the given geometry, with data records
// written here by hand.
std::string image(unsigned spt, unsigned heads, unsigned used, unsigned total,
                  const std::string& data) {
  std::string h = fixture_bytes("cqm_360.cqm").substr(0, kHeader);
  h = patched(h, 0x10, spt, true);
  h = patched(h, 0x12, heads, true);
  h = patched(h, 0x5A, used);
  h = patched(h, 0x5B, total);
  return h + data;
}

struct Diskette {
  const char* name;
  uint64_t bytes;
};
constexpr Diskette kDiskettes[] = {{"cqm_1440", 1474560}, {"cqm_360", 368640}};

TEST(CqmImage, EachDisketteReadsAsTheRawImageItWasMadeFrom) {
  for (const Diskette& d : kDiskettes) {
    SCOPED_TRACE(d.name);
    const std::string raw = fixture_bytes(std::string(d.name) + ".img");
    ASSERT_EQ(raw.size(), d.bytes);
    auto file = open_file_medium(fattest::fixture(std::string(d.name) + ".cqm"), Access::kRead);
    ASSERT_TRUE(file);
    EXPECT_TRUE(is_cqm(*file));
    std::string why;
    auto disk = open_cqm(std::move(file), &why);
    ASSERT_TRUE(disk) << why;
    ASSERT_EQ(disk->length(), d.bytes);
    expect_diskette_reads_as(*disk, raw, "nothing is written into an image");
  }
}

TEST(CqmImage, OtherFilesAreNotCopyQm) {
  for (const std::string bytes : {"", "CQ", "CQ\x15", "cq\x14", "IMD "}) {
    auto m = make_memory_medium(bytes);
    EXPECT_FALSE(is_cqm(*m)) << bytes;
    std::string why;
    EXPECT_FALSE(open_cqm(std::move(m), &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(CqmImage, HeadersThatDescribeNoDisketteAreRefused) {
  const std::string b = fixture_bytes("cqm_360.cqm");
  std::string unchecked = b;
  unchecked[0x20] ^= 1;
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a header cut short", b.substr(0, kHeader - 1)},
      {"a wrong check byte", unchecked},
      {"no bytes per sector", patched(b, 0x03, 0, true)},
      {"100 bytes per sector", patched(b, 0x03, 100, true)},
      {"16384 bytes per sector", patched(b, 0x03, 16384, true)},
      {"no sectors per track", patched(b, 0x10, 0, true)},
      {"no heads", patched(b, 0x12, 0, true)},
      {"no cylinders", patched(patched(b, 0x5A, 0), 0x5B, 0)},
      {"a disk larger than a diskette", patched(patched(b, 0x10, 255, true), 0x12, 255, true)},
      {"a comment past the end", patched(b, 0x6F, 0xFFFF, true).substr(0, 1000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(open(c.bytes, &why));
    EXPECT_FALSE(why.empty());
  }
  // The comment is stepped over: the same data behind a comment.
  std::string commented = patched(b, 0x6F, 5, true);
  commented.insert(kHeader, "hello");
  auto disk = open(commented);
  ASSERT_TRUE(disk);
  EXPECT_EQ(read_whole(*disk), fixture_bytes("cqm_360.img"));
}

TEST(CqmImage, CutDataReadsTheSectorsItStillHolds) {
  const std::string raw = fixture_bytes("cqm_360.img");
  const std::string b = fixture_bytes("cqm_360.cqm");
  for (const Boundary& r : records_of(b)) {
    const bool last = r.at + 2 > b.size();
    const auto c =
        last ? int16_t{0} : static_cast<int16_t>(uint8_t(b[r.at]) | uint8_t(b[r.at + 1]) << 8);
    const size_t end = last ? r.at : r.at + 2 + (c > 0 ? size_t(c) : 1);
    for (size_t k : {r.at, r.at + 1, r.at + 2, r.at + 3, r.at + 700}) {
      if (k > end) continue;
      SCOPED_TRACE(k);
      auto disk = open(b.substr(0, k));
      ASSERT_TRUE(disk);
      ASSERT_EQ(disk->length(), raw.size());
      // What the data gives up to the cut: whole records, and the bytes of
      // a copy record that are there.
      uint64_t decoded = r.decoded;
      if (k > r.at + 2 && c > 0) decoded += std::min<uint64_t>(k - r.at - 2, uint64_t(c));
      if (k > r.at + 2 && c < 0) decoded += uint64_t(-int32_t{c});
      EXPECT_EQ(count(readable(*disk, raw)), std::min<uint64_t>(decoded, raw.size()) / 512);
    }
  }
}

TEST(CqmImage, CylindersPastTheUsedOnesReadAsFreshlyFormatted) {
  const std::string raw = fixture_bytes("cqm_360.img");
  const std::string b = patched(fixture_bytes("cqm_360.cqm"), 0x5A, 10);
  // The whole data still reads where it goes past the used cylinders.
  auto whole = open(b);
  ASSERT_TRUE(whole);
  EXPECT_EQ(read_whole(*whole), raw);
  // Data that stops after the used cylinders: the rest is blank.
  const uint64_t used = 10 * 2 * 9 * 512;
  const std::vector<Boundary> records = records_of(b);
  auto r = std::find_if(records.begin(), records.end(),
                        [&](const Boundary& x) { return x.decoded >= used; });
  ASSERT_NE(r, records.end());
  auto disk = open(b.substr(0, r->at));
  ASSERT_TRUE(disk);
  EXPECT_EQ(read_whole(*disk),
            raw.substr(0, r->decoded) + std::string(raw.size() - r->decoded, '\xF6'));
}

TEST(CqmImage, DataRecordsGiveExactlyTheDisk) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string disk;         // every byte of it, where it reads
    std::vector<bool> reads;  // per sector
  };
  const std::string a(1024, 'A');
  const std::string blank(1024, '\xF6');
  const Case cases[] = {
      {"a repeat, a copy, then the unused cylinder",
       image(2, 1, 2, 3, le16(-1024) + "A" + le16(1024) + a),
       a + a + blank,
       {true, true, true, true, true, true}},
      {"a record of count 0 ends the data",
       image(2, 1, 2, 3, le16(-1024) + "A" + le16(3) + "xyz" + le16(0) + le16(-1024) + "A"),
       a + "xyz" + std::string(1021, '?') + blank,
       {true, true, false, false, true, true}},
      {"a repeat without its byte",
       image(2, 1, 2, 3, le16(-512) + "A" + le16(-1000)),
       a + a + blank,
       {true, false, false, false, true, true}},
      {"a repeat beyond the disk stops at its end",
       image(1, 1, 1, 1, le16(-32768) + "B" + le16(-32768) + "C"),
       std::string(512, 'B'),
       {true}},
      {"a copy beyond the disk stops at its end",
       image(1, 1, 1, 1, le16(600) + std::string(600, 'D')),
       std::string(512, 'D'),
       {true}},
      {"no data at all", image(2, 1, 1, 2, ""), a + blank, {false, false, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto disk = open(c.bytes, &why);
    ASSERT_TRUE(disk) << why;
    ASSERT_EQ(disk->length(), c.disk.size());
    const std::vector<bool> ok = readable(*disk, c.disk);
    EXPECT_EQ(ok, c.reads);
  }
}

}  // namespace
}  // namespace disklore::media
