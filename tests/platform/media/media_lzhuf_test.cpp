#include "platform/host/media/lzhuf.h"

#include <gtest/gtest.h>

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

// Everything `decoder` gives, read `step` bytes at a time.
std::string decode_all(LzhufDecoder& decoder, size_t step) {
  std::string out;
  std::vector<uint8_t> buf(step);
  for (size_t n; (n = decoder.read(buf.data(), step)) > 0;) {
    out.append(reinterpret_cast<const char*>(buf.data()), n);
    if (n < step) break;
  }
  return out;
}

std::string decode(const std::string& packed, uint64_t offset = 0, size_t step = 4096,
                   uint64_t limit = 1 << 24) {
  auto m = make_memory_medium(packed);
  LzhufDecoder decoder(*m, offset, limit);
  return decode_all(decoder, step);
}

// The known answer: the advanced-compression fixture is the normal one with
// everything after the 12-byte header compressed by the LZH archiver
// library's encoder, so decoding it gives those bytes back, whatever the
// size of the reads.
TEST(Lzhuf, DecodesWhatAnIndependentEncoderCompressed) {
  for (const char* name : {"td0_fd144", "td0_fd720"}) {
    const std::string plain = fixture_bytes(std::string(name) + ".td0").substr(12);
    const std::string packed = fixture_bytes(std::string(name) + "_adv.td0");
    ASSERT_GT(plain.size(), packed.size()) << name;
    for (size_t step : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20}) {
      const std::string got = decode(packed, 12, step);
      // The padding bits of the last byte may read as a stray symbol.
      ASSERT_GE(got.size(), plain.size()) << name << " step " << step;
      EXPECT_LE(got.size(), plain.size() + 60) << name << " step " << step;
      EXPECT_TRUE(got.compare(0, plain.size(), plain) == 0) << name << " step " << step;
    }
  }
}

// Streams worked out by hand from the starting tree. Every leaf starts with
// the count 1 and node n (n >= 314) has the children 2(n - 314) and
// 2(n - 314) + 1, so leaf k's code is read off the chain k, 314 + k/2, ...
// up to the root 626, a node's parity being the bit that chooses it:
//   'A' (65): 65 346 487 557 592 610 619 623 625 -> 1 1 1 0 0 1 1 0 1
//   copy of 3 (symbol 256): 256 442 535 581 604 616 622 625 -> 1 0 0 0 1 1 0 0
// Decoding 'A' swaps leaves 65 and 313 (both at depth 8 or 9) and raises
// nodes 470 549 588 608 618 623 625, none of which reaches its right
// neighbour's count (3<4, 7<8, 11<16, 27<32, 59<64, 123<128, 187<314), so
// the tree keeps its shape: symbol 256 keeps its code and every leaf lies
// 8 or more bits deep. A distance below 64 is 000 then its 6 bits. The
// ring holds spaces, and the first byte goes at 4036: distance d copies
// from 4036 + written - d - 1. Zero bits pad the last byte; too few for
// any code, they add nothing.
struct Vector {
  const char* name;
  std::string packed;
  std::string plain;
};

TEST(Lzhuf, DecodesStreamsWorkedOutByHand) {
  const Vector cases[] = {
      {"empty", "", ""},
      // 111001101 + 0000000: one literal.
      {"literal", "\xE6\x80", "A"},
      // 11100110 and the ninth bit missing: a cut symbol is no symbol.
      {"cut literal", "\xE6", ""},
      // 111001101 10001100 000 000000 + 000000: 'A', then 3 bytes from
      // distance 0, each the byte just written.
      {"overlapping copy", std::string("\xE6\xC6\x00\x00", 4), "AAAA"},
      // ... distance 1: the space before 'A', 'A', the space just copied.
      {"copy from the ring", std::string("\xE6\xC6\x00\x40", 4), "A A "},
      // 'A' and 7 bits of the copy's 8: the cut copy is dropped.
      {"cut copy", std::string("\xE6\xC6", 2), "A"},
      // 'A', the copy's code and 7 bits of its distance's 9: dropped too.
      {"cut distance", std::string("\xE6\xC6\x00", 3), "A"},
  };
  for (const Vector& v : cases) EXPECT_EQ(decode(v.packed), v.plain) << v.name;
}

TEST(Lzhuf, StopsAtItsLimit) {
  const std::string packed = fixture_bytes("td0_fd720_adv.td0");
  const std::string plain = fixture_bytes("td0_fd720.td0").substr(12);
  for (uint64_t limit : {0, 1, 5, 4097}) {
    const std::string got = decode(packed, 12, 1000, limit);
    EXPECT_EQ(got, plain.substr(0, limit)) << limit;
  }
}

// Whatever the bytes, the decoder ends: at the end of its input or its
// limit, each symbol taking at least one bit and giving at most 60 bytes.
TEST(Lzhuf, EndsOnAnyBytes) {
  std::string noise(65536, '\0');
  uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"zeros", std::string(65536, '\0')},
      {"ones", std::string(65536, '\xFF')},
      {"noise", noise},
  };
  for (const auto& [name, bytes] : inputs) {
    const std::string got = decode(bytes, 0, 65536, 1 << 20);
    EXPECT_LE(got.size(), 1u << 20) << name;
    EXPECT_LE(got.size(), bytes.size() * 8 * 60) << name;
    EXPECT_FALSE(got.empty()) << name;
  }
}

}  // namespace
}  // namespace disklore::media
