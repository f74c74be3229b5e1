// Flux dumps that lie: SuperCard Pro images whose revolutions number 255,
// whose tracks claim gigabytes or lie past the end, whose flux is random
// or never syncs; KryoFlux streams of random samples, without index
// marks, flooded with overflows or with a block that runs past the end.
// Each is opened and read whole without a crash or a hang; what cannot be
// decoded is unreadable, and nothing reads as other bytes than the
// diskette's.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "platform/host/media/kryoflux.h"
#include "platform/host/media/scp.h"
#include "platform/host/media/unpack.h"
#include "platform/media/media_support.h"
#include "support/flux_encoder.h"

namespace disklore::media {
namespace {

using mediatest::compare;
using mediatest::Comparison;
using mediatest::get_le;
using mediatest::put_be;
using mediatest::put_le;

const std::string& raw() {
  return mediatest::flux_bytes("sector_test_360k.img");
}

const fluxtest::Tracks& tracks() {
  static const fluxtest::Tracks t = fluxtest::encode(raw(), fluxtest::format_for(raw().size()));
  return t;
}

const std::string& scp() {
  static const std::string s = fluxtest::to_scp(tracks(), {});
  return s;
}

// Where track `n`'s header lies, and its first revolution's entry.
uint64_t track_at(const std::string& img, int n) {
  return get_le(img, 16 + 4 * n, 4);
}

TEST(HostileFlux, SuperCardProImagesThatLie) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> spoil;
    uint64_t unreadable;  // sectors of 512 bytes; every other reads as the raw image
  };
  std::mt19937 rng(7);
  const Case cases[] = {
      {"255 revolutions", [](std::string& s) { s[5] = char(255); }, 0},
      {"a track of 2 GB", [](std::string& s) { put_le(s, track_at(s, 3) + 4 + 4, 0x40000000, 4); },
       0},
      {"every revolution of a track of 2 GB",
       [](std::string& s) {
         for (int r = 0; r < 3; ++r) put_le(s, track_at(s, 3) + 4 + 12 * r + 4, 0x40000000, 4);
       },
       9},
      {"a track past the end", [](std::string& s) { put_le(s, 16 + 4 * 2, 0xFFFFFF00u, 4); }, 9},
      {"revolutions past the end",
       [](std::string& s) {
         for (int r = 0; r < 3; ++r) put_le(s, track_at(s, 6) + 4 + 12 * r + 8, 0x7FFFFFF0u, 4);
       },
       9},
      {"random flux",
       [&](std::string& s) {
         const uint64_t at = track_at(s, 4);
         const uint64_t end = track_at(s, 5);
         for (uint64_t i = at + 4 + 36; i < end; ++i) s[i] = char(rng());
       },
       9},
      {"a track that never syncs",
       [](std::string& s) {
         const uint64_t at = track_at(s, 5);
         const uint64_t end = track_at(s, 6);  // the tracks lie in order
         for (uint64_t i = at + 4 + 36; i + 2 <= end; i += 2) put_be(s, i, 240, 2);  // 3 cells
       },
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string img = scp();
    c.spoil(img);
    std::string why;
    auto disk = open_scp(make_memory_medium(img), &why);
    ASSERT_TRUE(disk) << why;
    EXPECT_EQ(compare(*disk, raw(), 512), (Comparison{720 - c.unreadable, c.unreadable, 0}));
  }
  // A header and a table cut short, no revolution: refused.
  for (const std::string& bad :
       {scp().substr(0, 100), std::string("SCP\0\0\0", 6) + std::string(10, '\0'), [] {
          std::string s = scp();
          s[5] = 0;
          return s;
        }()}) {
    std::string why;
    EXPECT_FALSE(open_scp(make_memory_medium(bad), &why));
    EXPECT_FALSE(why.empty());
  }
}

std::string stream(const std::string& body) {
  return std::string("\x0D\x04\x06\x00name=\0", 10) + body;
}

TEST(HostileFlux, KryofluxStreamsThatLie) {
  std::mt19937 rng(11);
  std::string random(200000, '\0');
  for (char& c : random) c = char(rng());
  const std::string track0 = fluxtest::to_kryoflux(tracks(), {}).front().second;
  // The first track without its index blocks (type 2, 12 bytes each).
  std::string no_index;
  for (size_t i = 0; i < track0.size();) {
    const auto b = static_cast<uint8_t>(track0[i]);
    size_t n = b <= 0x07 ? 2 : b == 0x0C ? 3 : b >= 0x08 && b <= 0x0A ? b - 7 : 1;
    if (b == 0x0D) n = 4 + get_le(track0, i + 2, 2);
    if (!(b == 0x0D && track0[i + 1] == 2)) no_index += track0.substr(i, n);
    i += n;
  }
  ASSERT_LT(no_index.size(), track0.size());
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;  // the first track reads whole
  };
  const Case cases[] = {
      {"the track as written", track0, true},
      {"no index mark", no_index, true},
      {"random samples", stream(random), false},
      {"overflows without end", stream(std::string(1 << 20, '\x0B')), false},
      {"a block past the end", stream(std::string("\x0D\x04\xFF\xFF", 4) + random), false},
      {"blocks only", stream(std::string(3000, '\x08')), false},
      {"the track cut inside a sample", track0.substr(0, track0.size() / 2) + "\x0C", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    auto disk = open_kryoflux(make_memory_medium(c.bytes), nullptr, &why);
    EXPECT_EQ(disk != nullptr, c.opens) << why;
    if (disk) {
      EXPECT_EQ(compare(*disk, raw().substr(0, 9 * 512), 512), (Comparison{9, 0, 0}));
    }
  }
  // A file that does not begin as a stream is none.
  EXPECT_FALSE(is_kryoflux_stream(*make_memory_medium(random)));
  EXPECT_FALSE(
      is_kryoflux_stream(*make_memory_medium(std::string("\x0D\x04\x03\x00"
                                                         "a\x01"
                                                         "b",
                                                         7))));
  EXPECT_TRUE(is_kryoflux_stream(*make_memory_medium(track0)));
}

}  // namespace
}  // namespace disklore::media
