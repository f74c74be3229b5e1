// The checksums engine: the known checksums of "abc", the same results
// whatever the number of threads and wherever the chunks fall, and none
// for a run that cannot be opened or read whole.

#include "platform/host/sums/sum_engine.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/sums/crc32_fold.h"
#include "platform/host/sums/digests.h"

namespace disklore::sums {
namespace {

class Bytes : public sums::Run {
 public:
  Bytes(std::string b, bool whole = true) : b_(std::move(b)), whole_(whole) {}
  size_t read(uint8_t* buffer, size_t n) override {
    // Short reads of odd sizes, as a stream may give.
    n = std::min({n, b_.size() - at_, size_t{70001}});
    std::memcpy(buffer, b_.data() + at_, n);
    at_ += n;
    return n;
  }
  bool whole() const override { return whole_ && at_ == b_.size(); }

 private:
  std::string b_;
  size_t at_ = 0;
  bool whole_;
};

std::string text(const Sums& s) {
  return sum_hex(s, SumKind::kCrc32) + " " + sum_hex(s, SumKind::kMd5) + " " +
         sum_hex(s, SumKind::kSha1);
}

std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : s) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

TEST(SumEngine, KnownChecksums) {
  std::string why;
  const std::vector<Sums> got = checksum_runs(
      {[] { return std::make_unique<Bytes>("abc"); }, [] { return std::make_unique<Bytes>(""); }},
      2, &why);
  ASSERT_EQ(why, "");
  EXPECT_EQ(text(got[0]),
            "352441c2 900150983cd24fb0d6963f7d28e17f72 a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(text(got[1]),
            "00000000 d41d8cd98f00b204e9800998ecf8427e da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

// Sizes around the chunk's, many runs, 1 and 8 threads: the same as each
// run's bytes through the three digests at once.
TEST(SumEngine, TheSameWhateverTheThreadsAndTheChunks) {
  const size_t sizes[] = {0, 1, kChunkBytes - 1, kChunkBytes, kChunkBytes + 1, 3 * kChunkBytes + 7};
  std::vector<std::string> data;
  for (int round = 0; round < 20; ++round)
    for (size_t n : sizes) data.push_back(pattern(n, static_cast<unsigned>(data.size())));
  std::vector<OpenRun> runs;
  for (const std::string& d : data) runs.emplace_back([&d] { return std::make_unique<Bytes>(d); });
  std::vector<std::string> want;
  for (const std::string& d : data) {
    Sums s;
    for (SumKind k : {SumKind::kCrc32, SumKind::kMd5, SumKind::kSha1}) {
      Digest dg(k);
      dg.update(reinterpret_cast<const uint8_t*>(d.data()), d.size());
      dg.finish(&s);
    }
    want.push_back(text(s));
  }
  for (unsigned threads : {1u, 8u}) {
    std::string why;
    const std::vector<Sums> got = checksum_runs(runs, threads, &why);
    ASSERT_EQ(got.size(), data.size());
    for (size_t i = 0; i < data.size(); ++i)
      EXPECT_EQ(text(got[i]), want[i]) << i << " " << threads;
  }
}

// The folded CRC32 is zlib's for every length about its 64-byte steps and
// its 256-byte threshold, at every alignment, from any CRC so far.
TEST(SumEngine, TheFoldedCrcIsZlibs) {
  const std::string d = pattern(size_t{1} << 20, 7);
  const auto* p = reinterpret_cast<const uint8_t*>(d.data());
  for (uint32_t start : {0u, 0x352441c2u, 0xFFFFFFFFu})
    for (size_t at = 0; at < 16; ++at)
      for (size_t n = 0; n < 1200; ++n)
        ASSERT_EQ(crc32_update(start, p + at, n), static_cast<uint32_t>(crc32_z(start, p + at, n)))
            << start << " " << at << " " << n;
  uint32_t pieces = 0;
  for (size_t at = 0; at < d.size(); at += 4099)
    pieces = crc32_update(pieces, p + at, std::min<size_t>(4099, d.size() - at));
  EXPECT_EQ(pieces, static_cast<uint32_t>(crc32_z(0, p, d.size())));
  EXPECT_EQ(crc32_update(0, p, d.size()), pieces);
}

TEST(SumEngine, ARunNotReadWholeHasNone) {
  std::string why;
  const std::vector<Sums> got =
      checksum_runs({[] { return std::unique_ptr<sums::Run>(); },
                     [] { return std::make_unique<Bytes>(pattern(kChunkBytes * 2, 1), false); },
                     [] { return std::make_unique<Bytes>("x", false); },
                     [] { return std::make_unique<Bytes>("x"); }},
                    4, &why);
  EXPECT_FALSE(got[0].any());
  EXPECT_FALSE(got[1].any());
  EXPECT_FALSE(got[2].any());
  EXPECT_TRUE(got[3].has(Sums::kAll));
}

TEST(SumEngine, AHostFile) {
  char path[] = "/tmp/disklore-sum-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "abc", 3), 3);
  close(fd);
  std::string why;
  const std::optional<Sums> got = checksum_host_file(path, &why);
  ASSERT_TRUE(got) << why;
  EXPECT_EQ(text(*got),
            "352441c2 900150983cd24fb0d6963f7d28e17f72 a9993e364706816aba3e25717850c26c9cd0d89d");
  unlink(path);
  EXPECT_FALSE(checksum_host_file(path, &why));
  EXPECT_EQ(why, std::string(path) + ": No such file or directory");
  why.clear();
  EXPECT_FALSE(checksum_host_file("/tmp", &why));
  EXPECT_EQ(why, "/tmp: Is a directory");
}

size_t open_descriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

// Without the crypto library (one not there, or a library of another kind)
// no run is opened, every run has none and the reason names the library;
// a host file's descriptor is closed all the same.
TEST(SumEngine, WithoutTheCryptoLibraryNoneAndWhy) {
  const struct {
    const char* soname;
    std::string why;
  } cases[] = {
      {"libdisklore-no-such-crypto.so.3",
       "the crypto library libdisklore-no-such-crypto.so.3 "
       "cannot be used: libdisklore-no-such-crypto.so.3"},
      {"libz.so.1", "the crypto library libz.so.1 cannot be used"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soname);
    int opened = 0;
    std::string why;
    const std::vector<Sums> got =
        checksum_runs({[&opened] {
                         ++opened;
                         return std::make_unique<Bytes>("abc");
                       },
                       [&opened] {
                         ++opened;
                         return std::make_unique<Bytes>(pattern(kChunkBytes * 3, 2));
                       }},
                      4, &why, c.soname);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].any());
    EXPECT_FALSE(got[1].any());
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(why.starts_with(c.why)) << why;

    char path[] = "/tmp/disklore-sum-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const size_t before = open_descriptors();
    why.clear();
    EXPECT_FALSE(checksum_host_file(path, &why, c.soname));
    EXPECT_TRUE(why.starts_with(c.why)) << why;
    EXPECT_EQ(open_descriptors(), before);
    unlink(path);
  }
  // The build's own library is still there for the others.
  std::string why;
  EXPECT_TRUE(
      checksum_runs({[] { return std::make_unique<Bytes>("abc"); }}, 1, &why)[0].has(Sums::kAll));
  EXPECT_EQ(why, "");
}

}  // namespace
}  // namespace disklore::sums
