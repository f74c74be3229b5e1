#pragma once
// The compressed blocks of a container (qcow2 clusters) inflated only as
// far as the reads so far need. Each block kept holds its stream's state,
// so that a later read further into it goes on from where the last one
// stopped, and a read before that is served from what was made: a
// directory of a few sectors at the start of a 64 KB cluster costs a few
// KB of inflating, not the whole cluster. A few blocks are kept at once,
// the one used longest ago given up for a new one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

class InflatingBlocks {
 public:
  // Blocks of `block_bytes` once inflated, as many kept as fit in
  // `budget_bytes` (one at least).
  InflatingBlocks(size_t block_bytes, size_t budget_bytes);
  ~InflatingBlocks();
  InflatingBlocks(const InflatingBlocks&) = delete;
  InflatingBlocks& operator=(const InflatingBlocks&) = delete;

  // Copies `n` bytes from `within` of the block whose raw deflate data is
  // the `size` bytes at `from` of `file` (held to the file's end; its last
  // sector may be only partly its own, so the data may run on past a full
  // block). False when its stream makes fewer: it ends, is cut or damaged
  // before them, or the file cannot be read.
  [[nodiscard]] bool read(Medium& file, uint64_t from, uint64_t size, uint64_t within, uint8_t* out,
                          size_t n);

 private:
  struct Block;

  Block* find(uint64_t from);
  Block* start(Medium& file, uint64_t from, uint64_t size);
  bool inflate_to(Block& b, uint64_t want);

  size_t block_bytes_;
  size_t most_;
  uint64_t clock_ = 0;
  std::vector<std::unique_ptr<Block>> blocks_;
};

}  // namespace disklore::media
