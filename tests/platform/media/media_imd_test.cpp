// ImageDisk archives made by dsktrans from mtools diskettes read back as
// the raw images they were made from; the same archives patched (record
// types, sector maps, optional maps, cuts) and small hand-written ones
// give exact, bounded results.

#include "platform/host/media/imd.h"

#include <gtest/gtest.h>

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

std::unique_ptr<Medium> open(const std::string& bytes, std::string* why = nullptr) {
  return open_imd(make_memory_medium(bytes), why);
}

// Where each track and sector record of an archive lies, by the tests' own
// reading of the format.
struct Rec {
  uint8_t cylinder, head, id;
  size_t type_at, end;  // the record's type byte; just past the record
};
struct Layout {
  size_t header_end = 0;       // just past the 1Ah
  std::vector<size_t> tracks;  // each track record's first byte
  std::vector<Rec> sectors;
};
Layout layout_of(const std::string& b) {
  Layout l;
  size_t p = b.find('\x1a') + 1;
  l.header_end = p;
  while (p < b.size()) {
    l.tracks.push_back(p);
    const auto cyl = uint8_t(b[p + 1]), head = uint8_t(b[p + 2]), n = uint8_t(b[p + 3]);
    const size_t size = size_t{128} << uint8_t(b[p + 4]);
    const size_t map = p + 5;
    p = map + n * (1 + ((head & 0x80) ? 1 : 0) + ((head & 0x40) ? 1 : 0));
    for (size_t i = 0; i < n; ++i) {
      const auto type = uint8_t(b[p]);
      const size_t end = p + 1 + (type == 0 ? 0 : type % 2 ? size : 1);
      l.sectors.push_back({cyl, uint8_t(head & 1), uint8_t(b[map + i]), p, end});
      p = end;
    }
  }
  return l;
}

// The raw image's sector of a record in a 2-head, `spt`-sector image.
size_t slot_of(const Rec& r, size_t spt) {
  return (size_t{r.cylinder} * 2 + r.head) * spt + r.id - 1;
}

struct Diskette {
  const char* name;
  uint64_t bytes;
  size_t spt;
};
constexpr Diskette kDiskettes[] = {{"imd_1440", 1474560, 18}, {"imd_360", 368640, 9}};

TEST(ImdArchive, EachDisketteReadsAsTheRawImageItWasMadeFrom) {
  for (const Diskette& d : kDiskettes) {
    SCOPED_TRACE(d.name);
    const std::string raw = fixture_bytes(std::string(d.name) + ".img");
    ASSERT_EQ(raw.size(), d.bytes);
    auto file = open_file_medium(fattest::fixture(std::string(d.name) + ".imd"), Access::kRead);
    ASSERT_TRUE(file);
    EXPECT_TRUE(is_imd(*file));
    std::string why;
    auto disk = open_imd(std::move(file), &why);
    ASSERT_TRUE(disk) << why;
    ASSERT_EQ(disk->length(), d.bytes);
    expect_diskette_reads_as(*disk, raw, "nothing is written into an archive");
  }
}

TEST(ImdArchive, OtherFilesAreNotImageDisk) {
  for (const char* bytes : {"", "IMD", "imd 1.18", "CQ\x14", "IMDX"}) {
    auto m = make_memory_medium(bytes);
    EXPECT_FALSE(is_imd(*m)) << bytes;
    std::string why;
    EXPECT_FALSE(open_imd(std::move(m), &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(ImdArchive, SectorsTakeTheirPlaceByNumberNotByTrackOrder) {
  const std::string raw = fixture_bytes("imd_360.img");
  std::string b = fixture_bytes("imd_360.imd");
  const Layout l = layout_of(b);
  // Track 0 recorded with an interleave: its map says 1 3 5 7 9 2 4 6 8,
  // so the records in file order belong to those sectors.
  const size_t map = l.tracks[0] + 5;
  const std::string order = "\x01\x03\x05\x07\x09\x02\x04\x06\x08";
  b.replace(map, order.size(), order);
  std::string expect = raw;
  for (size_t i = 0; i < order.size(); ++i)
    expect.replace((uint8_t(order[i]) - 1) * 512, 512, raw.substr(i * 512, 512));
  auto disk = open(b);
  ASSERT_TRUE(disk);
  EXPECT_EQ(read_whole(*disk), expect);
}

TEST(ImdArchive, TheRecordTypeDecidesWhatASectorReads) {
  const std::string raw = fixture_bytes("imd_360.img");
  const std::string b = fixture_bytes("imd_360.imd");
  const Layout l = layout_of(b);
  const Rec* plain = nullptr;
  const Rec* filled = nullptr;
  for (const Rec& r : l.sectors) {
    if (!plain && b[r.type_at] == 1 && r.cylinder > 0) plain = &r;
    if (!filled && b[r.type_at] == 2 && r.cylinder > 0) filled = &r;
  }
  ASSERT_TRUE(plain && filled);
  struct Case {
    const char* what;
    const Rec* rec;
    char type;
    bool reads;
  };
  const Case cases[] = {
      {"deleted-data mark", plain, 3, true},  {"compressed, deleted", filled, 4, true},
      {"data error", plain, 5, false},        {"compressed, data error", filled, 6, false},
      {"deleted and error", plain, 7, false}, {"compressed, deleted and error", filled, 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string patched = b;
    patched[c.rec->type_at] = c.type;
    auto disk = open(patched);
    ASSERT_TRUE(disk);
    const std::vector<bool> ok = readable(*disk, raw);
    const size_t slot = slot_of(*c.rec, 9);
    EXPECT_EQ(ok[slot], c.reads);
    EXPECT_EQ(count(ok), ok.size() - (c.reads ? 0 : 1)) << "the rest of the disk reads";
  }
  // No data: the record is the type byte alone.
  for (const Rec* r : {plain, filled}) {
    std::string patched = b;
    patched.replace(r->type_at, r->end - r->type_at, std::string(1, '\0'));
    auto disk = open(patched);
    ASSERT_TRUE(disk);
    const std::vector<bool> ok = readable(*disk, raw);
    EXPECT_FALSE(ok[slot_of(*r, 9)]);
    EXPECT_EQ(count(ok), ok.size() - 1);
  }
}

TEST(ImdArchive, CylinderAndHeadMapsAreSteppedOver) {
  const std::string raw = fixture_bytes("imd_360.img");
  std::string b = fixture_bytes("imd_360.imd");
  const Layout l = layout_of(b);
  // Track 3 (cylinder 1, head 1) given both maps, naming other IDs' places.
  const size_t t = l.tracks[3];
  b[t + 2] = static_cast<char>(0x80 | 0x40 | 1);
  b.insert(t + 5 + 9, std::string(9, '\x01') + std::string(9, '\x01'));
  auto disk = open(b);
  ASSERT_TRUE(disk);
  EXPECT_EQ(read_whole(*disk), raw);
}

TEST(ImdArchive, ASectorOutsideTheFirstTracksGridIsLeftOut) {
  const std::string raw = fixture_bytes("imd_1440.img");
  std::string b = fixture_bytes("imd_1440.imd");
  const Layout l = layout_of(b);
  // Cylinder 5 head 0: its sector 18 recorded as 19, its sector 1 as 0.
  const size_t map = l.tracks[10] + 5;
  ASSERT_EQ(b[map + 17], 18);
  b[map + 17] = 19;
  b[map] = 0;
  auto disk = open(b);
  ASSERT_TRUE(disk);
  ASSERT_EQ(disk->length(), raw.size());
  const std::vector<bool> ok = readable(*disk, raw);
  EXPECT_FALSE(ok[10 * 18 + 17]);
  EXPECT_FALSE(ok[10 * 18 + 0]);
  EXPECT_EQ(count(ok), ok.size() - 2);
}

// A hand-written archive: a header and the given track records.
std::string archive(const std::string& tracks) {
  return "IMD 1.18: 01/02/2024 10:11:12\r\nhand made\x1a" + tracks;
}
// A track record of compressed sectors, each filled with its ID.
std::string track(uint8_t cyl, uint8_t head, uint8_t size_code, const std::string& ids) {
  std::string t = {char(5), char(cyl), char(head), char(ids.size()), char(size_code)};
  t += ids;
  for (char id : ids) t += std::string{'\x02', id};
  return t;
}

TEST(ImdArchive, TheFirstTrackGivesTheGeometry) {
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t length;
    std::vector<bool> reads;  // per sector
  };
  const std::string two = "\x02\x01";  // recorded 2 then 1
  const Case cases[] = {
      {"a track of other size is left out",
       archive(track(0, 0, 2, two) + track(1, 0, 1, two)),
       2 * 2 * 512,
       {true, true, false, false}},
      {"cylinder 0 head 0 wins over an earlier track",
       archive(track(1, 1, 2, "\x07") + track(0, 0, 2, two)),
       2 * 2 * 2 * 512,
       {true, true, false, false, false, false, false, false}},
      {"no cylinder 0: the first track recorded",
       archive(track(1, 0, 1, "\x05\x06\x07")),
       2 * 3 * 256,
       {false, false, false, true, true, true}},
      {"a track recorded twice keeps the readable copy",
       archive(track(0, 0, 2, two) + "\x05\x00\x00\x01\x02\x01\x00"),
       2 * 512,
       {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto disk = open(c.bytes, &why);
    ASSERT_TRUE(disk) << why;
    ASSERT_EQ(disk->length(), c.length);
    const size_t sector = c.length / c.reads.size();
    std::string buf(sector, '\0');
    for (size_t i = 0; i < c.reads.size(); ++i)
      EXPECT_EQ(disk->read(i * sector, buf.data(), sector), c.reads[i]) << "sector " << i;
  }
  // Sector IDs in ascending order, each sector filled with its ID.
  auto disk = open(archive(track(0, 0, 2, two)));
  ASSERT_TRUE(disk);
  EXPECT_EQ(read_whole(*disk), std::string(512, '\x01') + std::string(512, '\x02'));
}

// The archive `b` with the record of track `t` (0 the first) replaced by
// `with`.
std::string with_track(const std::string& b, const Layout& l, size_t t, const std::string& with) {
  const size_t end = t + 1 < l.tracks.size() ? l.tracks[t + 1] : b.size();
  std::string out = b;
  out.replace(l.tracks[t], end - l.tracks[t], with);
  return out;
}

TEST(ImdArchive, ADamagedFirstTrackLeavesItsSectorsUnreadableAndTheRestInPlace) {
  // The 360 KB archive (two sides, nine sectors of 512 bytes) with a first
  // track damaged; the raw image's other sectors must all read where they
  // lie, and no sector may read as other bytes.
  const std::string raw = fixture_bytes("imd_360.img");
  const std::string b = fixture_bytes("imd_360.imd");
  const Layout l = layout_of(b);
  const std::string first(b, l.tracks[0], l.tracks[1] - l.tracks[0]);
  ASSERT_EQ(first[3], 9);
  // Track 0 without its last sector: nine records, the ninth left out.
  std::string short_of_one = first.substr(0, 5 + 8);
  short_of_one[3] = 8;
  {
    size_t p = 5 + 9;
    for (int i = 0; i < 8; ++i) {
      const size_t len = first[p] == 0 ? 1 : first[p] % 2 ? 513 : 2;
      short_of_one += first.substr(p, len);
      p += len;
    }
  }
  // Track 1 (cylinder 0, head 1) recorded again at cylinder 1: the copy's
  // cylinder map names cylinder 0, as its IDs do.
  const std::string second(b, l.tracks[1], l.tracks[2] - l.tracks[1]);
  std::string copy = second.substr(0, 5 + 9) + std::string(9, '\0') + second.substr(5 + 9);
  copy[1] = 1;
  copy[2] = static_cast<char>(0x80 | 1);
  struct Case {
    const char* what;
    std::string bytes;
    uint64_t unreadable;  // of the raw image's sectors
  };
  const Case cases[] = {
      {"track 0 short of a sector", with_track(b, l, 0, short_of_one), 1},
      {"track 0 of 256-byte sectors",
       with_track(b, l, 0, track(0, 0, 1, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a")), 9},
      {"track 0 missing", with_track(b, l, 0, ""), 9},
      {"cylinder 0's second side missing", with_track(b, l, 1, ""), 9},
      {"cylinder 1's second side a copy of cylinder 0's", with_track(b, l, 3, copy), 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto disk = open(c.bytes, &why);
    EXPECT_TRUE(disk) << why;
    if (!disk) continue;
    EXPECT_EQ(disk->length(), raw.size());
    EXPECT_EQ(mediatest::compare(*disk, raw, 512),
              (mediatest::Comparison{raw.size() / 512 - c.unreadable, c.unreadable, 0}));
  }
}

TEST(ImdArchive, ArchivesThatHoldNoDisketteAreRefused) {
  const std::string huge_ids = [] {
    std::string ids;
    for (int i = 1; i <= 255; ++i) ids += char(i);
    return ids;
  }();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"no end to the header", "IMD 1.18: 01/02/2024 10:11:12\r\n no end mark"},
      {"a header alone", archive("")},
      {"a track header cut short", archive("\x05\x00\x00")},
      {"an unknown mode", archive("\x06" + track(0, 0, 2, "\x01").substr(1))},
      {"an unknown sector size", archive(track(0, 0, 7, "\x01"))},
      {"a head that is neither 0 nor 1", archive(track(0, 2, 2, "\x01"))},
      {"a map cut short", archive(std::string("\x05\x00\x00\xff\x02\x01\x02", 7))},
      {"a first track without sectors", archive(track(0, 0, 2, ""))},
      {"a disk larger than a diskette",
       archive(track(0, 0, 6, huge_ids) + track(255, 0, 6, "\x01"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    EXPECT_FALSE(open(c.bytes, &why));
    EXPECT_FALSE(why.empty());
  }
}

TEST(ImdArchive, RecordsThatStopMakingSenseEndTheDiskThere) {
  // A far cylinder makes a long disk of which only what is recorded reads;
  // nothing of the claimed size is held in memory.
  auto far = open(archive(track(0, 0, 2, "\x01") + track(200, 0, 2, "\x01")));
  ASSERT_TRUE(far);
  EXPECT_EQ(far->length(), 201u * 512);
  char buf[512];
  EXPECT_TRUE(far->read(0, buf, 512));
  EXPECT_FALSE(far->read(100 * 512, buf, 512));
  EXPECT_TRUE(far->read(200 * 512, buf, 512));
  // An unknown record type: the sectors before it still read, and the
  // disk ends with the last cylinder that holds one.
  auto bad =
      open(archive(track(0, 0, 2, "\x01\x02") + track(1, 0, 2, "\x01\x02").substr(0, 7) + "\x09"));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->length(), 1u * 2 * 512);
  EXPECT_TRUE(bad->read(0, buf, 512));
  EXPECT_TRUE(bad->read(512, buf, 512));
  EXPECT_FALSE(bad->read(1024, buf, 512));
}

TEST(ImdArchive, TracksPastEverySectorADriveCanAddressTwiceOverAreNotRead) {
  // 1024 tracks of 255 sectors, all at cylinder 0 head 0: as many sector
  // records as every cylinder, head and sector number twice over. What
  // follows them is not read, however long the file: the sectors read so
  // far are all kept in memory.
  std::string ids;
  for (int i = 1; i <= 255; ++i) ids += char(i);
  std::string tracks;
  for (int t = 0; t < 1024; ++t) tracks += track(0, 0, 2, ids);
  auto disk = open(archive(tracks + track(1, 0, 2, ids)));
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->length(), 255u * 512) << "the track at cylinder 1 is past the end";
}

TEST(ImdArchive, ACutArchiveReadsTheSectorsItStillHolds) {
  const std::string raw = fixture_bytes("imd_360.img");
  const std::string b = fixture_bytes("imd_360.imd");
  const Layout l = layout_of(b);
  std::vector<size_t> cuts;
  for (size_t t : l.tracks)
    for (size_t d : {0, 1, 4, 5, 6, 14, 15}) cuts.push_back(t + d);
  for (const Rec& r : l.sectors) cuts.insert(cuts.end(), {r.type_at + 1, r.end - 1, r.end});
  for (size_t k = 0; k < l.header_end + 2; ++k) cuts.push_back(k);
  for (size_t k : cuts) {
    if (k > b.size()) continue;
    SCOPED_TRACE(k);
    size_t whole = 0;  // the sector records that lie before the cut
    for (const Rec& r : l.sectors) whole += r.end <= k;
    std::string why;
    auto disk = open(b.substr(0, k), &why);
    if (!disk) {
      EXPECT_EQ(whole, 0u);
      EXPECT_FALSE(why.empty());
      continue;
    }
    std::vector<bool> ok = readable(*disk, raw);
    EXPECT_EQ(count(ok), whole);
  }
}

}  // namespace
}  // namespace disklore::media
