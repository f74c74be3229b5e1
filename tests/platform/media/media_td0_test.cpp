#include "platform/host/media/td0.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {
namespace {

std::string fixture_bytes(const std::string& name) {
  std::ifstream in(std::string(DISKLORE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<Medium> open_bytes(const std::string& bytes, std::string* why = nullptr) {
  return open_td0(make_memory_medium(bytes), why);
}

// --- The tool's images -----------------------------------------------------

struct ToolCase {
  const char* name;
  const char* td0;
  const char* raw;
};

class Td0FromTools : public testing::TestWithParam<ToolCase> {};

TEST_P(Td0FromTools, ReadAsTheRawImageTheToolWasGiven) {
  const std::string raw = fixture_bytes(GetParam().raw);
  auto file = make_memory_medium(fixture_bytes(GetParam().td0));
  ASSERT_GT(raw.size(), 0u);
  EXPECT_TRUE(is_td0(*file));
  std::string why;
  auto disk = open_td0(std::move(file), &why);
  ASSERT_TRUE(disk) << why;
  ASSERT_EQ(disk->length(), raw.size());
  std::string got(raw.size(), '\0');
  for (size_t at = 0; at < raw.size(); at += 512) ASSERT_TRUE(disk->read(at, got.data() + at, 512));
  EXPECT_TRUE(got == raw) << "every byte as the tool was given it";
  // A read across sectors and tracks, and one over the end.
  std::string span(20000, '\0');
  ASSERT_TRUE(disk->read(9213, span.data(), span.size()));
  EXPECT_TRUE(span == raw.substr(9213, span.size()));
  EXPECT_FALSE(disk->read(raw.size() - 1, span.data(), 2));
  EXPECT_FALSE(disk->write(0, "x", 1)) << "nothing is written into a container";
}

INSTANTIATE_TEST_SUITE_P(
    Media, Td0FromTools,
    testing::Values(ToolCase{"fd144", "td0_fd144.td0", "td0_fd144.img"},
                    ToolCase{"fd144_advanced", "td0_fd144_adv.td0", "td0_fd144.img"},
                    ToolCase{"fd144_comment", "td0_comment.td0", "td0_fd144.img"},
                    ToolCase{"fd720", "td0_fd720.td0", "td0_fd720.img"},
                    ToolCase{"fd720_advanced", "td0_fd720_adv.td0", "td0_fd720.img"},
                    ToolCase{"fd180_single_sided", "td0_fd180.td0", "td0_fd180.img"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Td0, TheFixturesAreOfTheKindsTheyStandFor) {
  EXPECT_EQ(fixture_bytes("td0_fd144.td0").substr(0, 2), "TD");
  EXPECT_EQ(fixture_bytes("td0_fd144_adv.td0").substr(0, 2), "td");
  EXPECT_EQ(fixture_bytes("td0_fd144.td0")[7] & 0x80, 0);
  EXPECT_NE(fixture_bytes("td0_comment.td0")[7] & 0x80, 0) << "a comment block follows";
}

// --- Images made byte by byte for the damaged and lying cases --------------

uint16_t crc16(const std::string& s) {
  uint16_t crc = 0;
  for (unsigned char c : s) {
    crc = static_cast<uint16_t>(crc ^ c << 8);
    for (int i = 0; i < 8; ++i)
      crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0xA097 : crc << 1);
  }
  return crc;
}

std::string le16(unsigned v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

std::string header(const char* signature = "TD", int stepping = 0, int sides = 1) {
  std::string h = std::string(signature, 2) + std::string("\0\0\x15\x02\x04", 5) +
                  static_cast<char>(stepping) + '\0' + static_cast<char>(sides);
  return h + le16(crc16(h));
}

std::string track(int sectors, int cylinder, int head) {
  std::string t{static_cast<char>(sectors), static_cast<char>(cylinder), static_cast<char>(head)};
  return t + static_cast<char>(crc16(t) & 0xFF);
}

// A sector header (its CRC byte left 0: not checked) and, unless `block` is
// empty, its data block: `block` is the encoding byte and its bytes.
std::string sector(int number, const std::string& block, int size_code = 0, int flags = 0,
                   int cylinder = 0, int head = 0) {
  std::string s{static_cast<char>(cylinder),  static_cast<char>(head),  static_cast<char>(number),
                static_cast<char>(size_code), static_cast<char>(flags), '\0'};
  return block.empty() ? s : s + le16(static_cast<unsigned>(block.size())) + block;
}

std::string raw(char c, size_t n = 128) {
  return '\0' + std::string(n, c);
}

const std::string kEnd = "\xFF";

// What a 128-byte sector reads as: its bytes, or nothing when it does not read.
std::string sector_read(Medium& disk, uint64_t number) {
  std::string b(128, '\0');
  return disk.read(number * 128, b.data(), b.size()) ? b : "<unreadable>";
}

struct BlockCase {
  const char* name;
  std::string sector2;  // sector 2 as the image holds it
  std::string reads;    // what it reads as
  int headers = 1;      // the sector headers in sector2
};

TEST(Td0, EachEncodingOfASectorAndEachWayItFails) {
  const std::string ab64 = [] {
    std::string s;
    for (int i = 0; i < 64; ++i) s += "xy";
    return s;
  }();
  const std::string mixed = [] {
    std::string s = "abcd";
    for (int i = 0; i < 31; ++i) s += "wxyz";
    return s;
  }();
  const BlockCase cases[] = {
      {"raw", sector(2, raw('b')), std::string(128, 'b')},
      {"raw, longer than the sector", sector(2, raw('b', 130)), std::string(128, 'b')},
      {"raw, short", sector(2, raw('b', 127)), "<unreadable>"},
      {"pattern pairs", sector(2, std::string("\x01", 1) + le16(64) + "xy"), ab64},
      {"pattern pairs, more than the sector",
       sector(2, std::string("\x01", 1) + le16(65535) + "xy"), ab64},
      {"pattern pairs, two entries",
       sector(2, std::string("\x01", 1) + le16(32) + "xy" + le16(32) + "xy"), ab64},
      {"pattern pairs, short", sector(2, std::string("\x01", 1) + le16(10) + "xy"), "<unreadable>"},
      {"runs", sector(2, std::string("\x02\x00\x04", 3) + "abcd" + "\x02\x1F" + "wxyz"), mixed},
      {"runs, a literal past the block", sector(2, std::string("\x02\x00\x7F", 3) + "abcd"),
       "<unreadable>"},
      {"runs, a pattern past the block", sector(2, std::string("\x02\x05\x10", 3) + "abcd"),
       "<unreadable>"},
      {"runs, short", sector(2, std::string("\x02\x01\x05", 3) + "ab"), "<unreadable>"},
      {"an unknown encoding", sector(2, std::string("\x03", 1) + std::string(128, 'b')),
       "<unreadable>"},
      {"an empty block", sector(2, "") + le16(0), "<unreadable>"},
      {"an ID without data", sector(2, "", 0, 0x20), "<unreadable>"},
      {"skipped as unallocated", sector(2, "", 0, 0x10), "<unreadable>"},
      {"no data by its size code", sector(2, "", 0x80), "<unreadable>"},
      {"read with a CRC error", sector(2, raw('b'), 0, 0x02), "<unreadable>"},
      {"data without an ID", sector(2, raw('b'), 0, 0x40), "<unreadable>"},
      {"another size", sector(2, raw('b', 256), 1), "<unreadable>"},
      {"a size past 8 KB", sector(2, raw('b', 300), 7), "<unreadable>"},
      {"missing, then there", sector(2, "", 0, 0x20) + sector(2, raw('b')), std::string(128, 'b'),
       2},
      {"twice: the first stands", sector(2, raw('b')) + sector(2, raw('z')), std::string(128, 'b'),
       2},
  };
  for (const BlockCase& c : cases) {
    // Sectors 1 and 3 around the case, to show it leaves its neighbours
    // whole; two whole tracks after it, so that the layout they agree on
    // holds sector 2 whatever the first track shows.
    std::string whole;
    for (int t = 1; t <= 2; ++t) {
      whole += track(3, t, 0);
      for (int n = 1; n <= 3; ++n) whole += sector(n, raw('w'), 0, 0, t);
    }
    const std::string image = header() + track(c.headers + 2, 0, 0) + sector(1, raw('a')) +
                              c.sector2 + sector(3, raw('c')) + whole + kEnd;
    std::string why;
    auto disk = open_bytes(image, &why);
    ASSERT_TRUE(disk) << c.name << ": " << why;
    EXPECT_EQ(disk->length(), 3u * 3 * 128) << c.name;
    EXPECT_EQ(sector_read(*disk, 8), std::string(128, 'w')) << c.name;
    EXPECT_EQ(sector_read(*disk, 0), std::string(128, 'a')) << c.name;
    EXPECT_EQ(sector_read(*disk, 1), c.reads) << c.name;
    EXPECT_EQ(sector_read(*disk, 2), std::string(128, 'c')) << c.name;
  }
}

struct RefusedCase {
  const char* name;
  std::string image;
  const char* why;
};

TEST(Td0, AnImageThatCannotBeReadAtAllIsRefusedWithItsReason) {
  std::string bad_crc = header();
  bad_crc[10] = static_cast<char>(bad_crc[10] ^ 1);
  // Sector numbers 1 to 254 of 8 KB on the first track and one at cylinder
  // 255: a disk of 256 x 254 x 8 KB claimed by a few bytes.
  std::string huge = header() + track(254, 0, 0);
  for (int n = 1; n <= 254; ++n) huge += sector(n, "", 6, 0x20);
  huge += track(1, 255, 0) + sector(1, "", 6, 0x20, 255) + kEnd;
  // Sectors of 8 KB, each four bytes of pattern: far more data than any
  // diskette from a file of a few KB.
  std::string flood = header() + track(254, 0, 0);
  for (int i = 0; i < 254; ++i)
    flood += sector(1 + i % 18, std::string("\x01", 1) + le16(4096) + "ab", 6);
  for (int t = 1; t < 20; ++t) {
    flood += track(254, t, 0);
    for (int i = 0; i < 254; ++i)
      flood += sector(1 + i % 18, std::string("\x01", 1) + le16(4096) + "ab", 6);
  }
  const RefusedCase cases[] = {
      {"empty", "", "not a .TD0 image"},
      {"a header cut short", header().substr(0, 11), "not a .TD0 image"},
      {"another signature", "Td" + header().substr(2), "not a .TD0 image"},
      {"a damaged header", bad_crc, "the .TD0 image header is damaged"},
      {"a header alone", header(), "the .TD0 image has no first track"},
      {"no tracks", header() + kEnd, "the .TD0 image has no first track"},
      {"advanced, a header alone", header("td"), "the .TD0 image has no first track"},
      {"a first track of sectors without IDs",
       header() + track(1, 0, 0) + sector(1, raw('a'), 0, 0x40) + kEnd,
       "the first tracks of the image hold no sector"},
      {"a comment cut short", header("TD", 0x80) + "\0\0\x10\0" + "abc",
       "the .TD0 image has no first track"},
      {"a disk of 512 MB", huge, "the image claims a disk larger than a diskette"},
      {"40 MB of sector data", flood, "the disk in the .TD0 image is larger than 16 MiB"},
  };
  for (const RefusedCase& c : cases) {
    std::string why;
    EXPECT_FALSE(open_bytes(c.image, &why)) << c.name;
    EXPECT_EQ(why, c.why) << c.name;
  }
  EXPECT_LT(flood.size(), 70000u);
}

TEST(Td0, OnlyAnImageWithItsSignatureAndAGoodHeaderIsOne) {
  EXPECT_TRUE(is_td0(*make_memory_medium(header())));
  EXPECT_TRUE(is_td0(*make_memory_medium(header("td"))));
  EXPECT_FALSE(is_td0(*make_memory_medium(fixture_bytes("td0_fd720.img"))));
  EXPECT_FALSE(is_td0(*make_memory_medium("TDs are a kind of text, too.")));
  EXPECT_FALSE(is_td0(*make_memory_medium(header().substr(0, 11))));
}

TEST(Td0, ACommentIsPassedOver) {
  std::string comment = le16(5) + std::string("\x7C\x08\x01\x0C\x00\x00", 6) + "note";
  comment = le16(crc16(comment)) + comment + '\0';
  const std::string image =
      header("TD", 0x80) + comment + track(1, 0, 0) + sector(1, raw('a')) + kEnd;
  auto disk = open_bytes(image);
  ASSERT_TRUE(disk);
  EXPECT_EQ(sector_read(*disk, 0), std::string(128, 'a'));
}

// Two sides of one cylinder: sectors 1 and 2 on each.
std::string two_sided(const std::string& side1_track) {
  return header("TD", 0, 2) + track(2, 0, 0) + sector(1, raw('a')) + sector(2, raw('b')) +
         side1_track + sector(1, raw('c'), 0, 0, 0, 1) + sector(2, raw('d'), 0, 0, 0, 1) + kEnd;
}

TEST(Td0, TheDiskReadsUpToWhereTheImageIsDamaged) {
  const std::string good = two_sided(track(2, 0, 1));
  auto whole = open_bytes(good);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->length(), 4u * 128);
  EXPECT_EQ(sector_read(*whole, 2), std::string(128, 'c'));
  EXPECT_EQ(sector_read(*whole, 3), std::string(128, 'd'));

  std::string bad_track = track(2, 0, 1);
  bad_track[3] = static_cast<char>(bad_track[3] ^ 0x10);
  std::string long_block = good;
  // The data of side 1's sector 1 claims 65 KB.
  long_block[12 + 4 + 2 * (6 + 2 + 129) + 4 + 6 + 1] = '\xFF';
  std::string single_density = two_sided(track(2, 0, 0x81));
  struct Damage {
    const char* name;
    std::string image;
    std::vector<std::string> reads;
  };
  // Side 1 lost: no sector on the second side, a single-sided disk.
  const std::string a(128, 'a'), b(128, 'b'), c(128, 'c'), d(128, 'd');
  const Damage cases[] = {
      {"a track header whose CRC fails", two_sided(bad_track), {a, b}},
      {"a data block running past the end", long_block, {a, b}},
      {"the end mark missing", good.substr(0, good.size() - 1), {a, b, c, d}},
      {"single density on side 1", single_density, {a, b, c, d}},
  };
  for (const Damage& x : cases) {
    auto disk = open_bytes(x.image);
    ASSERT_TRUE(disk) << x.name;
    ASSERT_EQ(disk->length(), x.reads.size() * 128) << x.name;
    for (uint64_t s = 0; s < x.reads.size(); ++s)
      EXPECT_EQ(sector_read(*disk, s), x.reads[s]) << x.name << s;
  }
}

// A hand-built two-sided image of four cylinders, four 128-byte sectors a
// track, each sector filled with its place in the raw image; `damaged`
// gives the track at cylinder and head in its stead ("-" the track as it
// should be).
std::string four_cylinders(const std::function<std::string(int, int)>& damaged) {
  std::string image = header("TD", 0, 2);
  for (int c = 0; c < 4; ++c)
    for (int h = 0; h < 2; ++h) {
      const std::string given = damaged(c, h);
      if (given != "-") {
        image += given;
        continue;
      }
      image += track(4, c, h);
      for (int n = 1; n <= 4; ++n)
        image += sector(n, raw(static_cast<char>('A' + (c * 2 + h) * 4 + n - 1)), 0, 0, c, h);
    }
  return image + kEnd;
}

TEST(Td0, ADamagedFirstTrackLeavesItsSectorsUnreadableAndTheRestInPlace) {
  std::string expected;
  for (int s = 0; s < 32; ++s) expected += std::string(128, static_cast<char>('A' + s));
  const std::string short_of_one =
      track(3, 0, 0) + sector(1, raw('A')) + sector(2, raw('B')) + sector(3, raw('C'));
  const std::string of_256 =
      track(2, 0, 0) + sector(1, raw('A', 256), 1) + sector(2, raw('B', 256), 1);
  // Cylinder 1's second side holding cylinder 0's: its IDs name cylinder 0.
  std::string copy = track(4, 1, 1);
  for (int n = 1; n <= 4; ++n) copy += sector(n, raw(static_cast<char>('E' + n - 1)), 0, 0, 0, 1);
  struct Case {
    const char* what;
    int cylinder, head;  // the damaged track
    std::string given;
  };
  const Case cases[] = {
      {"track 0 short of a sector", 0, 0, short_of_one},
      {"track 0 of 256-byte sectors", 0, 0, of_256},
      {"track 0 missing", 0, 0, ""},
      {"cylinder 0's second side missing", 0, 1, ""},
      {"cylinder 1's second side a copy of cylinder 0's", 1, 1, copy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string image = four_cylinders([&](int cyl, int head) {
      return cyl == c.cylinder && head == c.head ? c.given : std::string("-");
    });
    std::string why;
    auto disk = open_bytes(image, &why);
    EXPECT_TRUE(disk) << why;
    if (!disk) continue;
    EXPECT_EQ(disk->length(), expected.size());
    if (disk->length() != expected.size()) continue;
    for (int s = 0; s < 32; ++s) {
      const bool damaged = s / 4 == c.cylinder * 2 + c.head;
      const std::string reads = sector_read(*disk, s);
      if (damaged && c.given != short_of_one)
        EXPECT_EQ(reads, "<unreadable>") << "sector " << s;
      else if (damaged && s % 4 == 3)
        EXPECT_EQ(reads, "<unreadable>") << "sector " << s;
      else
        EXPECT_EQ(reads, expected.substr(size_t(s) * 128, 128)) << "sector " << s;
    }
  }
}

TEST(Td0, AReadTouchingAnUnreadableSectorFailsAndTheRestStillReads) {
  const std::string image = header() + track(3, 0, 0) + sector(1, raw('a')) +
                            sector(2, "", 0, 0x20) + sector(3, raw('c')) + kEnd;
  auto disk = open_bytes(image);
  ASSERT_TRUE(disk);
  char buf[384];
  EXPECT_FALSE(disk->read(0, buf, 384));
  EXPECT_FALSE(disk->read(127, buf, 2));
  EXPECT_FALSE(disk->read(256 - 1, buf, 1));
  EXPECT_TRUE(disk->read(0, buf, 128));
  EXPECT_TRUE(disk->read(256, buf, 128));
  EXPECT_TRUE(disk->read(384, buf, 0));
  EXPECT_FALSE(disk->read(UINT64_MAX, buf, 1));
}

// Sector headers by the hundred thousand, far more than a drive can
// address: reading stops where they pass every sector of two diskettes of
// 256 cylinders, 2 heads and 255 sectors, so the track after them is lost.
TEST(Td0, AFloodOfSectorHeadersIsReadOnlySoFar) {
  std::string image = header() + track(1, 0, 0) + sector(1, raw('a'));
  const std::string empty_sector = sector(1, "", 0, 0x20, 1, 0);
  for (int t = 0; t < 2 * 256 * 2 * 255 / 254 + 2; ++t) {
    image += track(255 - 1, 1, 0);
    for (int i = 0; i < 254; ++i) image += empty_sector;
  }
  image += track(1, 2, 0) + sector(1, raw('c'), 0, 0, 2, 0) + kEnd;
  auto disk = open_bytes(image);
  ASSERT_TRUE(disk);
  EXPECT_EQ(disk->length(), 2u * 128) << "cylinder 2 is never reached";
  EXPECT_EQ(sector_read(*disk, 0), std::string(128, 'a'));
  EXPECT_EQ(sector_read(*disk, 1), "<unreadable>");
}

// Every prefix of a tool's image: refused, or a disk each of whose sectors
// reads as the raw image's or not at all, fewer sectors the shorter it is.
void check_prefixes(const std::string& td0_name, const std::string& raw_name, size_t step) {
  const std::string file = fixture_bytes(td0_name);
  const std::string raw_image = fixture_bytes(raw_name);
  size_t readable_before = 0;
  for (size_t n = 0; n < file.size(); n += n < 64 ? 1 : step) {
    auto disk = open_bytes(file.substr(0, n));
    if (!disk) {
      EXPECT_EQ(readable_before, 0u) << td0_name << " cut at " << n;
      continue;
    }
    ASSERT_LE(disk->length(), raw_image.size()) << n;
    size_t readable = 0;
    std::string b(512, '\0');
    for (uint64_t at = 0; at + 512 <= disk->length(); at += 512) {
      if (!disk->read(at, b.data(), 512)) continue;
      ++readable;
      ASSERT_TRUE(b == raw_image.substr(at, 512)) << td0_name << " cut at " << n << ", " << at;
    }
    EXPECT_GE(readable, readable_before) << td0_name << " cut at " << n;
    readable_before = readable;
  }
}

TEST(Td0, EveryPrefixOfAnImageReadsWhatItHolds) {
  check_prefixes("td0_fd720.td0", "td0_fd720.img", 2999);
  check_prefixes("td0_fd720_adv.td0", "td0_fd720.img", 1499);
}

// Advanced compression over bytes that are no stream: the decoder ends and
// the reader refuses the image or reads what the bytes happen to give.
TEST(Td0, AdvancedCompressionOverNoiseEnds) {
  std::string noise(4096, '\0');
  uint32_t x = 99;
  for (char& ch : noise) ch = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  for (const std::string& body : {noise, std::string(65536, '\0'), std::string(65536, '\xFF')}) {
    auto disk = open_bytes(header("td") + body);
    if (!disk) continue;
    EXPECT_LE(disk->length(), 16u << 20);
    std::string b(4096, '\0');
    for (uint64_t at = 0; at + b.size() <= disk->length(); at += b.size())
      (void)disk->read(at, b.data(), b.size());
  }
}

}  // namespace
}  // namespace disklore::media

namespace disklore::media {
namespace {

// Each sector is unpacked from its data block when it is read: reads that
// go back and forth inside a track and over the disk, in pieces of sectors,
// read the bytes the tool was given, of normal and advanced compression.
TEST(Td0, ReadsBackAndForthReadTheBytesOfTheRawImage) {
  const std::string raw = fixture_bytes("td0_fd144.img");
  const struct {
    uint64_t at;
    size_t n;
  } reads[] = {
      {5 * 512 + 100, 300},  // inside a sector of track 0
      {0, 512},              // the track's first sector
      {5 * 512 + 400, 700},  // back inside the first, on into the next
      {17 * 512, 512},       // the track's last
      {3 * 512 + 1, 1},      // one byte
      {18 * 512 - 10, 20},   // over into the next track
      {0, 1},                // the first byte again
      {raw.size() - 512, 512},
      {1000, 200000},      // the blocks of many tracks at once
      {0, raw.size()},     // the whole disk, its blocks read one by one
      {9 * 512, 9 * 512},  // half a track
  };
  for (const char* name : {"td0_fd144.td0", "td0_fd144_adv.td0"}) {
    SCOPED_TRACE(name);
    auto disk = open_bytes(fixture_bytes(name));
    ASSERT_TRUE(disk);
    for (const auto& r : reads) {
      std::string got(r.n, '\0');
      ASSERT_TRUE(disk->read(r.at, got.data(), r.n)) << r.at;
      EXPECT_TRUE(got == raw.substr(r.at, r.n)) << r.at << " " << r.n;
    }
  }
}

// The bytes of a file, and from where on they cannot be read once
// `failing` is set.
struct Tail {
  std::string bytes;
  uint64_t from = 0;
  bool failing = false;
};

// A file whose bytes from some point on cannot be read any more once the
// image is open (the test keeps the Tail, whatever the reader keeps).
class FailingTail : public Medium {
 public:
  explicit FailingTail(std::shared_ptr<Tail> tail) : tail_(std::move(tail)) {}
  uint64_t length() const override { return tail_->bytes.size(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > tail_->bytes.size() || n > tail_->bytes.size() - offset) return false;
    if (tail_->failing && offset + n > tail_->from) return false;
    std::memcpy(buffer, tail_->bytes.data() + offset, n);
    return true;
  }

 private:
  std::shared_ptr<Tail> tail_;
};

// The data of an image of normal compression is read from its file when a
// sector is read: a stretch of the file that cannot be read then fails the
// reads of the sectors whose data lies there, and only those.
TEST(Td0, ASectorWhoseDataCannotBeReadAnyMoreFailsAlone) {
  const std::string raw = fixture_bytes("td0_fd144.img");
  const std::string file = fixture_bytes("td0_fd144.td0");
  auto tail = std::make_shared<Tail>(Tail{file, file.size() / 2});
  auto disk = open_td0(std::make_unique<FailingTail>(tail), nullptr);
  ASSERT_TRUE(disk);
  tail->failing = true;
  std::string b(512, '\0');
  ASSERT_TRUE(disk->read(0, b.data(), b.size()));
  EXPECT_TRUE(b == raw.substr(0, 512));
  // Cylinder 79's first side: its data lies in the file's last half, and
  // opening did not read it (it reads the last track only).
  EXPECT_FALSE(disk->read(raw.size() - 36 * 512, b.data(), b.size()));
  std::string all(raw.size(), '\0');
  EXPECT_FALSE(disk->read(0, all.data(), all.size()));
}

}  // namespace
}  // namespace disklore::media
