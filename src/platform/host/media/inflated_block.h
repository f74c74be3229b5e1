#pragma once
// The last compressed block of a container (a grain, a cluster) read and
// inflated, kept so that the reads of its sectors one after another
// inflate it once.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

// How a block's deflate data is wrapped: a zlib stream or raw deflate,
// told apart by the zlib header, or raw deflate alone.
enum class DeflateWrap { kZlibOrRaw, kRaw };

// Where a block's stream may end: within the block's bytes only, its
// checksum checked there; or also with the block full, the data running
// on past it (a last sector only partly the block's own).
enum class DeflateEnd { kStreamEnd, kStreamEndOrFull };

class InflatedBlock {
 public:
  InflatedBlock(DeflateWrap wrap, DeflateEnd end) : wrap_(wrap), end_(end) {}

  // Whether the block kept is the one that starts at `at` of the file.
  bool holds(uint64_t at) const { return held_ && at_ == at; }

  // Inflates the `size` bytes at `from` of `file` (held to the file's end)
  // into at most `block_bytes`, kept as the block that starts at `at`.
  [[nodiscard]] bool load(Medium& file, uint64_t at, uint64_t from, uint64_t size,
                          size_t block_bytes);

  // Copies `n` bytes from `within` of the block kept; false when the
  // stream made fewer.
  [[nodiscard]] bool copy(uint64_t within, uint8_t* out, size_t n) const;

 private:
  DeflateWrap wrap_;
  DeflateEnd end_;
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> inflated_;
  bool held_ = false;
  uint64_t at_ = 0;
  uint64_t made_ = 0;
};

}  // namespace disklore::media
