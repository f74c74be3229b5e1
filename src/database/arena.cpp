#include "database/arena.h"

namespace disklore {

void* Arena::take_new(size_t n) {
  if (n > kChunk / 4) {  // a large piece gets storage of its own
    large_.push_back(std::make_unique_for_overwrite<char[]>(n));
    return large_.back().get();
  }
  chunks_.push_back(std::make_unique_for_overwrite<char[]>(kChunk));
  begun_ = chunks_.back().get();
  room_ = kChunk;
  used_ = n;
  return begun_;
}

void Arena::expect(size_t bytes) {
  LargeBlocks* blocks = core_.large_blocks();
  if (!blocks || block_ || bytes < kLargeBlock) return;
  block_ = blocks->take(bytes / kLargeBlock * kLargeBlock, &block_size_);
  blocks_ = blocks;
  if (!block_) return;
  begun_ = block_;
  room_ = block_size_;
  used_ = 0;
}

Arena::~Arena() {
  if (block_) blocks_->give(block_, block_size_);
}

void Arena::give_back() {
  if (--holders_ == 0) delete this;
}

}  // namespace disklore
