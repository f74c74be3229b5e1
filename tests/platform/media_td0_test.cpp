#include "platform/host/media/td0.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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
                    ToolCase{"fd720_advanced", "td0_fd720_adv.td0", "td0_fd720.img"}),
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
  std::string s{static_cast<char>(cylinder), static_cast<char>(head), static_cast<char>(number),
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
      {"pattern pairs, short", sector(2, std::string("\x01", 1) + le16(10) + "xy"),
       "<unreadable>"},
      {"runs", sector(2, std::string("\x02\x00\x04", 3) + "abcd" + "\x02\x1F" + "wxyz"), mixed},
      {"runs, a literal past the block",
       sector(2, std::string("\x02\x00\x7F", 3) + "abcd"), "<unreadable>"},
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
      {"missing, then there", sector(2, "", 0, 0x20) + sector(2, raw('b')),
       std::string(128, 'b'), 2},
      {"twice: the first stands", sector(2, raw('b')) + sector(2, raw('z')),
       std::string(128, 'b'), 2},
  };
  for (const BlockCase& c : cases) {
    // Sectors 1 and 3 around the case, to show it leaves its neighbours whole.
    const std::string image = header() + track(c.headers + 2, 0, 0) + sector(1, raw('a')) +
                              c.sector2 + sector(3, raw('c')) + kEnd;
    std::string why;
    auto disk = open_bytes(image, &why);
    ASSERT_TRUE(disk) << c.name << ": " << why;
    EXPECT_EQ(disk->length(), 3u * 128) << c.name;
    EXPECT_EQ(sector_read(*disk, 0), std::string(128, 'a')) << c.name;
    EXPECT_EQ(sector_read(*disk, 1), c.reads) << c.name;
    EXPECT_EQ(sector_read(*disk, 2), std::string(128, 'c')) << c.name;
  }
}

}  // namespace
}  // namespace disklore::media
