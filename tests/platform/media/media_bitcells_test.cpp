// Bit-cell track images of a 360 KB sector-pattern diskette (HxC floppy
// emulator and HxC MFM images, from a floppy-image library's test set)
// decode to every sector of the raw image they were made from; the same
// images cut, with their tables pointing away or claiming too much, or with
// a cell of a data field flipped, give bounded, exact results: a sector
// that cannot be decoded is unreadable, never made up.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/host/media/hfe.h"
#include "platform/host/media/hxc_mfm.h"
#include "platform/host/media/ibm_track.h"
#include "platform/host/media/pri.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::expect_diskette_reads_as;
using mediatest::get_le;
using mediatest::put_le;

const std::string& raw() {
  return mediatest::flux_bytes("sector_test_360k.img");
}
const std::string& hfe() {
  return mediatest::flux_bytes("sector_test_360k.hfe");
}
const std::string& mfm() {
  return mediatest::flux_bytes("sector_test_360k.mfm");
}
const std::string& pri() {
  return mediatest::flux_bytes("sector_test_360k.pri");
}
const std::string& psi() {
  return mediatest::flux_bytes("sector_test_360k.psi");
}
const std::string& tc() {
  return mediatest::flux_bytes("sector_test_360k.tc");
}
const std::string& f86() {
  return mediatest::flux_bytes("sector_test_360k.86f");
}

constexpr uint64_t kSectors = 720;

// The disk in `bytes` as the media table finds it: by content alone.
std::shared_ptr<Medium> open_as(const std::string& bytes, std::string* why = nullptr) {
  Unpacked u = unpack(make_memory_medium(bytes));
  if (why) *why = u.why;
  if (u.containers != 1) return nullptr;
  return u.disk;
}

// Every sector of the raw image, whole, in pieces and to the last byte.
TEST(BitCellImages, DecodeToEverySectorOfTheRawImage) {
  ASSERT_EQ(raw().size(), kSectors * 512);
  for (const std::string* image : {&hfe(), &mfm(), &f86(), &pri(), &psi(), &tc()}) {
    std::string why;
    auto disk = open_as(*image, &why);
    ASSERT_TRUE(disk) << why;
    ASSERT_EQ(disk->length(), raw().size());
    expect_diskette_reads_as(*disk, raw(), "a track image is never written");
  }
}

TEST(BitCellImages, KnownByContentNotByName) {
  std::string why;
  EXPECT_FALSE(open_hfe(make_memory_medium(mfm()), &why));
  EXPECT_FALSE(open_hxc_mfm(make_memory_medium(hfe()), &why));
  // Version 3's signature: its opcodes are bytes no track of version 1
  // holds, so the same tracks read the same.
  std::string v3 = hfe();
  v3.replace(0, 8, "HXCHFEV3");
  auto as_v3 = open_as(v3);
  ASSERT_TRUE(as_v3);
  EXPECT_EQ(mediatest::compare(*as_v3, raw(), 512), (mediatest::Comparison{720, 0, 0}));
  EXPECT_FALSE(open_as(std::string("HXCPIC") + std::string(600, '\0')));
  // A TransCopy image by its signature and a header that makes sense.
  for (const int at : {0x101, 0x103, 0x104}) {
    std::string bad = tc();
    bad[at] = char(0x7F);
    EXPECT_FALSE(open_as(bad));
  }
  // A PCE image is known by its first chunk's CRC, not its name alone.
  std::string pri_bad = pri();
  pri_bad[12] ^= 1;
  Unpacked u = unpack(make_memory_medium(pri_bad));
  EXPECT_EQ(u.containers, 0);
  EXPECT_FALSE(open_pri(make_memory_medium(pri_bad), &why));
}

// A data cell flipped inside the first data field found byte-aligned in the
// MFM image (sync bytes, then the data mark FBh): that one sector is
// unreadable, every other reads.
TEST(BitCellImages, AFlippedDataCellMakesItsSectorUnreadable) {
  std::string bad = mfm();
  const size_t mark = bad.find("\x44\x89\x44\x89\x44\x89\x55\x45");
  ASSERT_NE(mark, std::string::npos);
  bad[mark + 8 + 200] ^= 0x01;  // the second cell of a pair: a data cell
  auto disk = open_as(bad);
  ASSERT_TRUE(disk);
  EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{kSectors - 1, 1, 0}));
}

// The cells of `bytes` in MFM, 16 a byte, after a last data cell `last`.
std::string mfm_cells(const std::string& bytes, unsigned last) {
  std::string out;
  for (const char ch : bytes) {
    unsigned word = 0;
    for (int bit = 7; bit >= 0; --bit) {
      const unsigned d = (uint8_t(ch) >> bit) & 1u;
      word = (word << 2) | ((last == 0 && d == 0) ? 2u : 0u) | d;
      last = d;
    }
    out += char(word >> 8);
    out += char(word & 0xFF);
  }
  return out;
}

// The data bytes of the MFM cells `cells`.
std::string mfm_bytes(const std::string& cells) {
  std::string out;
  for (size_t i = 0; i + 1 < cells.size(); i += 2) {
    const unsigned word = unsigned(uint8_t(cells[i])) << 8 | uint8_t(cells[i + 1]);
    unsigned b = 0;
    for (int k = 7; k >= 0; --k) b = (b << 1) | ((word >> (2 * k)) & 1u);
    out += char(b);
  }
  return out;
}

uint16_t crc_ccitt(const std::string& bytes) {
  uint16_t crc = 0xFFFF;
  for (const char ch : bytes) {
    crc = uint16_t(crc ^ (uint8_t(ch) << 8));
    for (int i = 0; i < 8; ++i) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// A sector written with a deleted-data mark (F8h, its CRC made anew) reads
// as its bytes, as a PC's controller gives them.
TEST(BitCellImages, DeletedDataReadsAsItsBytes) {
  std::string img = mfm();
  const size_t mark = img.find("\x44\x89\x44\x89\x44\x89\x55\x45");
  ASSERT_NE(mark, std::string::npos);
  const size_t data = mark + 8;
  const std::string bytes = mfm_bytes(img.substr(data, 512 * 2));
  const uint16_t crc = crc_ccitt(std::string("\xA1\xA1\xA1\xF8", 4) + bytes);
  const std::string crc_bytes{char(crc >> 8), char(crc & 0xFF)};
  img.replace(mark + 6, 2, mfm_cells("\xF8", 1));
  img.replace(data + 1024, 4, mfm_cells(crc_bytes, uint8_t(bytes.back()) & 1u));
  auto disk = open_as(img);
  ASSERT_TRUE(disk);
  EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{kSectors, 0, 0}));
  // The same mark with the old CRC: the field fails, its sector is unreadable.
  std::string stale = mfm();
  stale.replace(mark + 6, 2, mfm_cells("\xF8", 1));
  disk = open_as(stale);
  ASSERT_TRUE(disk);
  EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{kSectors - 1, 1, 0}));
}

// A big-endian number of four bytes at `at`.
uint32_t be32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | uint8_t(b[at + i]);
  return v;
}

// Where the `k`th chunk named `name` of a PCE image begins.
size_t pce_chunk(const std::string& b, const char* name, int k) {
  for (size_t at = 0; at + 12 <= b.size(); at += 12 + be32(b, at + 4))
    if (b.compare(at, 4, name) == 0 && k-- == 0) return at;
  return std::string::npos;
}

void put_be32(std::string& b, size_t at, uint32_t v) {
  for (int i = 3; i >= 0; --i, v >>= 8) b[at + i] = char(v & 0xFF);
}

// The CRC of PCE's chunks over `bytes`.
uint32_t pce_crc(const std::string& bytes) {
  uint32_t crc = 0;
  for (const char ch : bytes) {
    crc ^= uint32_t(uint8_t(ch)) << 24;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x1EDC6F41u : crc << 1;
  }
  return crc;
}

// The chunk at `at` given its CRC anew.
void seal_chunk(std::string& b, size_t at) {
  const size_t size = be32(b, at + 4);
  put_be32(b, at + 8 + size, pce_crc(b.substr(at, 8 + size)));
}

// The PSI image with its first sector (all zeros) kept as a DATA chunk of
// `data` rather than a fill, the chunk's CRC made right or not.
std::string psi_with_data(const std::string& data, bool crc_right) {
  std::string b = psi();
  const size_t sect = pce_chunk(b, "SECT", 0);
  b[sect + 8 + 6] = 0;  // no longer a fill
  seal_chunk(b, sect);
  std::string chunk = "DATA" + std::string(4, '\0') + data + std::string(4, '\0');
  put_be32(chunk, 4, uint32_t(data.size()));
  seal_chunk(chunk, 0);
  if (!crc_right) chunk[chunk.size() - 1] ^= 1;
  b.insert(sect + 20, chunk);
  return b;
}

// A sector kept as its bytes reads as them; with its chunk's CRC wrong, or
// bytes of another length than it names, it is unreadable.
TEST(BitCellImages, PsiSectorsKeptAsTheirBytes) {
  const struct {
    std::string image;
    uint64_t unreadable;
  } cases[] = {
      {psi_with_data(std::string(512, '\0'), true), 0},
      {psi_with_data(std::string(512, '\0'), false), 1},
      {psi_with_data(std::string(511, '\0'), true), 1},
  };
  for (const auto& c : cases) {
    auto disk = open_as(c.image);
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->length(), raw().size());
    EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{kSectors - c.unreadable, c.unreadable, 0}));
  }
}

// The PSI image with the sectors `drop` says of dropped (each SECT chunk
// and the chunks after it that belong to it), and those `resize` says of
// named 256 bytes long.
std::string psi_without(bool (*drop)(uint32_t cylinder, uint32_t head, uint32_t id),
                        bool (*resize)(uint32_t cylinder, uint32_t head, uint32_t id)) {
  const std::string& b = psi();
  std::string out;
  bool dropping = false;
  for (size_t at = 0; at + 12 <= b.size(); at += 12 + be32(b, at + 4)) {
    std::string chunk = b.substr(at, 12 + be32(b, at + 4));
    if (chunk.compare(0, 4, "SECT") == 0) {
      const uint32_t cylinder = uint32_t(uint8_t(chunk[8])) << 8 | uint8_t(chunk[9]);
      const uint32_t head = uint8_t(chunk[10]), id = uint8_t(chunk[11]);
      dropping = drop(cylinder, head, id);
      if (resize(cylinder, head, id)) {
        chunk[12] = 1;  // 0100h bytes
        chunk[13] = 0;
        seal_chunk(chunk, 0);
      }
    } else if (chunk.compare(0, 4, "END ") == 0) {
      dropping = false;
    }
    if (!dropping) out += chunk;
  }
  return out;
}

// A damaged first track of the PSI image (sectors dropped, or named of
// another size) leaves its sectors unreadable and every other in place.
TEST(BitCellImages, PsiWithADamagedFirstTrack) {
  using Pick = bool (*)(uint32_t, uint32_t, uint32_t);
  const Pick none = [](uint32_t, uint32_t, uint32_t) { return false; };
  const struct {
    const char* what;
    Pick drop, resize;
    uint64_t unreadable;
  } cases[] = {
      {"track 0 missing", [](uint32_t c, uint32_t h, uint32_t) { return c == 0 && h == 0; }, none,
       9},
      {"track 0 short of its last sector",
       [](uint32_t c, uint32_t h, uint32_t id) { return c == 0 && h == 0 && id == 9; }, none, 1},
      {"track 0 of 256-byte sectors", none,
       [](uint32_t c, uint32_t h, uint32_t) { return c == 0 && h == 0; }, 9},
      {"cylinder 0's second side missing",
       [](uint32_t c, uint32_t h, uint32_t) { return c == 0 && h == 1; }, none, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    auto disk = open_as(psi_without(c.drop, c.resize), &why);
    ASSERT_TRUE(disk) << why;
    ASSERT_EQ(disk->length(), raw().size());
    EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{kSectors - c.unreadable, c.unreadable, 0}));
  }
}

// A TransCopy image whose copy begins at cylinder 1 (cylinder 0's entries
// empty): its tables still hold each cylinder at twice its number, so
// cylinder 0 is unreadable and every other in place, the last one too.
TEST(BitCellImages, TransCopyFromItsFirstCylinderOn) {
  std::string b = tc();
  b[0x101] = 1;
  put_le(b, 0x305, 0, 4);  // cylinder 0's two sides
  std::string why;
  auto disk = open_as(b, &why);
  ASSERT_TRUE(disk) << why;
  EXPECT_EQ(disk->length(), raw().size());
  EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{kSectors - 18, 18, 0}));
}

// Damage in the tables or the cells: the image is refused, or what cannot
// be decoded is unreadable; nothing reads as other bytes than the raw
// image's, and the disk is never larger than the diskette.
TEST(BitCellImages, DamageIsBoundedAndNeverMadeUp) {
  struct Case {
    const char* what;
    const std::string* image;
    void (*patch)(std::string&);
    bool opens;
    uint64_t unreadable;  // sectors
  };
  const Case cases[] = {
      {"hfe cut in half", &hfe(), [](std::string& b) { b.resize(b.size() / 2); }, true, 0},
      {"hfe cut inside its header", &hfe(), [](std::string& b) { b.resize(12); }, false, 0},
      {"hfe track list past the end", &hfe(), [](std::string& b) { put_le(b, 18, 0xFFFF, 2); },
       false, 0},
      {"hfe track 5 past the end", &hfe(),
       [](std::string& b) { put_le(b, 512 + 5 * 4, 0xFFFF, 2); }, true, 18},
      {"hfe track 5 running past the end", &hfe(),
       [](std::string& b) { put_le(b, 512 + 5 * 4, b.size() / 512 - 10, 2); }, true, 18},
      {"hfe claiming 255 tracks", &hfe(), [](std::string& b) { b[9] = char(255); }, true, 0},
      {"hfe claiming no side", &hfe(), [](std::string& b) { b[10] = 0; }, false, 0},
      {"mfm claiming 65535 tracks", &mfm(), [](std::string& b) { put_le(b, 7, 0xFFFF, 2); }, false,
       0},
      {"mfm track list past the end", &mfm(), [](std::string& b) { put_le(b, 15, 0xFFFFFFF0, 4); },
       false, 0},
      {"mfm track 5 side 1 of 2 GB", &mfm(),
       [](std::string& b) { put_le(b, 19 + 11 * 11 + 3, 0x7FFFFFFF, 4); }, true, 9},
      {"mfm track 5 side 1 past the end", &mfm(),
       [](std::string& b) { put_le(b, 19 + 11 * 11 + 7, 0xFFFFFF00, 4); }, true, 9},
      // The last cylinder it reaches has its first side whole, not the second.
      {"mfm cut in half", &mfm(), [](std::string& b) { b.resize(b.size() / 2); }, true, 9},
      // A 40-cylinder 86F holds each cylinder twice: cylinder 5 at track 10.
      {"86f cut inside its track table", &f86(), [](std::string& b) { b.resize(1000); }, false, 0},
      {"86f with no track", &f86(), [](std::string& b) { b.replace(8, 2048, 2048, '\0'); }, false,
       0},
      {"86f of another version", &f86(), [](std::string& b) { b[5] = 3; }, false, 0},
      {"86f track 5 past the end", &f86(),
       [](std::string& b) { put_le(b, 8 + 20 * 4, 0xFFFFFFF0, 4); }, true, 9},
      {"86f track 5 of 2 G cells", &f86(),
       [](std::string& b) { put_le(b, get_le(b, 8 + 20 * 4, 4) + 2, 0x7FFFFFFF, 4); }, true, 9},
      {"86f track 5 side 1 running past the end", &f86(),
       [](std::string& b) { put_le(b, 8 + 21 * 4, b.size() - 5000, 4); }, true, 9},
      {"86f cut in half", &f86(), [](std::string& b) { b.resize(b.size() / 2); }, true, 9},
      {"pri cut in half", &pri(), [](std::string& b) { b.resize(b.size() / 2); }, true, 9},
      {"pri with a cell of track 5 flipped, its CRC wrong", &pri(),
       [](std::string& b) { b[pce_chunk(b, "DATA", 5) + 100] ^= 1; }, true, 9},
      {"pri track 5 header with its CRC wrong", &pri(),
       [](std::string& b) { b[pce_chunk(b, "TRAK", 5) + 11] ^= 1; }, true, 9},
      {"pri track 5 of 2 GB", &pri(),
       [](std::string& b) { put_be32(b, pce_chunk(b, "DATA", 5) + 4, 0x7FFFFFFF); }, true, 9},
      {"pri track 5 past the end", &pri(),
       [](std::string& b) { put_be32(b, pce_chunk(b, "DATA", 5) + 4, 0xFFFFFFF0); }, true, 9},
      {"pri with no track", &pri(), [](std::string& b) { b.resize(16); }, false, 0},
      {"psi cut in half", &psi(), [](std::string& b) { b.resize(b.size() / 2); }, true, 0},
      {"psi sector 50 header with its CRC wrong", &psi(),
       [](std::string& b) { b[pce_chunk(b, "SECT", 50) + 9] ^= 1; }, true, 1},
      {"psi sector 50 of 65535 bytes", &psi(),
       [](std::string& b) {
         const size_t at = pce_chunk(b, "SECT", 50);
         b[at + 12] = b[at + 13] = char(0xFF);
         seal_chunk(b, at);
       },
       true, 1},
      // Read up to it: cylinder 5's second side holds one sector.
      {"psi sector 100 running past the end", &psi(),
       [](std::string& b) { put_be32(b, pce_chunk(b, "SECT", 100) + 4, 0x7FFFFFF0); }, true, 8},
      {"psi with no sector", &psi(), [](std::string& b) { b.resize(16); }, false, 0},
      {"tc cut inside its header", &tc(), [](std::string& b) { b.resize(0x800); }, false, 0},
      {"tc cut in half", &tc(), [](std::string& b) { b.resize(b.size() / 2); }, true, 9},
      {"tc track 5 past the end", &tc(),
       [](std::string& b) { put_le(b, 0x305 + 2 * 5, 0xFFFF, 2); }, true, 9},
      {"tc track 5 of 64 KB", &tc(), [](std::string& b) { put_le(b, 0x505 + 2 * 5, 0xFFFF, 2); },
       true, 0},
      {"tc track 5 without cells", &tc(), [](std::string& b) { put_le(b, 0x305 + 2 * 5, 0, 2); },
       true, 9},
      {"mfm with no cells", &mfm(), [](std::string& b) { b.resize(19 + 80 * 11); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = *c.image;
    c.patch(bytes);
    std::string why;
    auto disk = open_as(bytes, &why);
    ASSERT_EQ(bool(disk), c.opens) << why;
    if (!disk) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    ASSERT_LE(disk->length(), raw().size());
    const Comparison got = compare(*disk, raw(), 512);
    EXPECT_EQ(got.different, 0u);
    EXPECT_EQ(got.unreadable, c.unreadable);
  }
}

// A cut image reads as the cylinders it still holds whole.
TEST(BitCellImages, ACutImageReadsAsTheCylindersItHolds) {
  std::string cut = hfe();
  cut.resize(cut.size() / 2);
  auto disk = open_as(cut);
  ASSERT_TRUE(disk);
  const Comparison got = compare(*disk, raw(), 512);
  EXPECT_GT(got.same, kSectors / 3);
  EXPECT_LT(disk->length(), raw().size());
  EXPECT_EQ(got.unreadable, 0u);
}

// The decoder on cells that hold nothing it knows: no sector, and no
// field is read past the track.
TEST(IbmMfmTrack, CellsWithoutMarksGiveNoSector) {
  std::string noise(12500, '\x55');
  EXPECT_TRUE(decode_mfm_track(reinterpret_cast<const uint8_t*>(noise.data()), 100000).empty());
  // A sync and an ID mark at the end of a short track: its fields would run
  // round the track more than once.
  const uint8_t tiny[] = {0x44, 0x89, 0x44, 0x89, 0x44, 0x89, 0x55, 0x54};
  EXPECT_TRUE(decode_mfm_track(tiny, sizeof tiny * 8).empty());
  EXPECT_TRUE(decode_mfm_track(tiny, 3).empty());
}

}  // namespace
}  // namespace disklore::media
