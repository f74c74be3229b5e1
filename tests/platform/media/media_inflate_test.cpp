// The first bytes of a raw deflate stream (an archive member's data, or
// its head), here the stream of a file gzip packed: as many as are asked,
// those before a cut, and none of a stream that cannot be inflated.

#include <gtest/gtest.h>

#include <string>

#include "platform/host/media/inflate_stream.h"
#include "platform/media/media_support.h"

namespace disklore::media {
namespace {

using mediatest::fixture_bytes;

// Where the deflate stream of a gzip file begins: after its 10 bytes and
// the name gzip keeps (flag 08h).
size_t deflate_start(const std::string& gz) {
  size_t at = 10;
  if (gz[3] & 0x08) at = gz.find('\0', at) + 1;
  return at;
}

TEST(InflateFirst, AsManyAsAskedThoseBeforeACutNoneOfDamage) {
  const std::string gz = fixture_bytes("gz-fd144.img.gz");
  const std::string raw = fixture_bytes("gz-fd144.img");
  const size_t start = deflate_start(gz);
  const uint64_t length = gz.size() - start - 8;
  auto whole = make_memory_medium(gz);
  EXPECT_EQ(inflate_first(*whole, start, length, raw.size() + 100), raw) << "the stream ends first";
  for (uint64_t most : {uint64_t{0}, uint64_t{1}, uint64_t{512}, uint64_t{200000}})
    EXPECT_EQ(inflate_first(*whole, start, length, most), raw.substr(0, most)) << most;

  // Cut short, the stream gives what it made before the cut.
  const std::optional<std::string> cut = inflate_first(*whole, start, length / 2, raw.size());
  ASSERT_TRUE(cut);
  EXPECT_GT(cut->size(), 0u);
  EXPECT_LT(cut->size(), raw.size());
  EXPECT_TRUE(*cut == raw.substr(0, cut->size()));

  // A block of a type deflate does not have is damage.
  std::string bad = gz;
  bad[start] = 0x07;
  auto damaged = make_memory_medium(bad);
  EXPECT_FALSE(inflate_first(*damaged, start, length, raw.size()));
}

}  // namespace
}  // namespace disklore::media
