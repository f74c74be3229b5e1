#include "platform/host/media/inflating_blocks.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace disklore::media {
namespace {

// The output is made in steps of this much beyond the bytes asked for: a
// run of small reads one after another costs few calls of the inflater.
constexpr uint64_t kStep = 4096;
constexpr size_t kMostBlocks = 8;

}  // namespace

struct InflatingBlocks::Block {
  z_stream z{};
  bool live = false;  // z initialised
  uint64_t from = 0;
  uint64_t used = 0;  // the clock when it was read last
  std::unique_ptr<uint8_t[]> packed;
  size_t packed_room = 0;
  std::unique_ptr<uint8_t[]> out;
  bool holds = false;  // out is the block at `from`, so far as made
  size_t made = 0;
  bool ended = true;  // no more output: the stream ended, filled the block, or failed

  ~Block() {
    if (live) inflateEnd(&z);
  }
};

InflatingBlocks::InflatingBlocks(size_t block_bytes, size_t budget_bytes)
    : block_bytes_(block_bytes),
      // The output, the compressed data (about as large at most) and the
      // stream's window of 32 KB.
      most_(std::clamp<size_t>(budget_bytes / (2 * block_bytes + (32u << 10)), 1, kMostBlocks)) {}

InflatingBlocks::~InflatingBlocks() = default;

InflatingBlocks::Block* InflatingBlocks::find(uint64_t from) {
  for (const std::unique_ptr<Block>& b : blocks_)
    if (b->holds && b->from == from) return b.get();
  return nullptr;
}

// Reads the compressed data at `from` into a block of its own (a new one,
// or the one used longest ago), its stream ready to inflate; none when the
// data cannot be read.
InflatingBlocks::Block* InflatingBlocks::start(Medium& file, uint64_t from, uint64_t size) {
  if (from >= file.length()) return nullptr;
  Block* b = nullptr;
  if (blocks_.size() < most_) {
    blocks_.push_back(std::make_unique<Block>());
    b = blocks_.back().get();
  } else {
    b = std::min_element(blocks_.begin(), blocks_.end(), [](const auto& x, const auto& y) {
          return x->used < y->used;
        })->get();
  }
  b->made = 0;
  b->ended = true;
  b->holds = false;
  const auto n = static_cast<size_t>(std::min(size, file.length() - from));
  if (n > b->packed_room) {
    b->packed = std::make_unique_for_overwrite<uint8_t[]>(n);
    b->packed_room = n;
  }
  if (!file.read(from, b->packed.get(), n)) return nullptr;
  if (b->live ? inflateReset(&b->z) != Z_OK : inflateInit2(&b->z, -MAX_WBITS) != Z_OK)
    return nullptr;
  b->live = true;
  b->z.next_in = b->packed.get();
  b->z.avail_in = static_cast<uInt>(n);
  if (!b->out) b->out = std::make_unique_for_overwrite<uint8_t[]>(block_bytes_);
  b->from = from;
  b->holds = true;
  b->ended = false;
  return b;
}

// Inflates block `b` until it holds `want` bytes (and up to a step more),
// or its stream gives no more; whether it holds them.
bool InflatingBlocks::inflate_to(Block& b, uint64_t want) {
  if (b.made >= want) return true;
  if (b.ended) return false;
  const auto goal =
      static_cast<size_t>(std::min<uint64_t>(block_bytes_, (want + kStep - 1) / kStep * kStep));
  b.z.next_out = b.out.get() + b.made;
  b.z.avail_out = static_cast<uInt>(goal - b.made);
  const int rc = inflate(&b.z, Z_NO_FLUSH);
  b.made = goal - b.z.avail_out;
  // Anything but a full output, its input not yet spent, is the end: the
  // stream's own, its data running out, or damage. The bytes made before
  // it still read.
  if (rc != Z_OK || b.z.avail_out != 0 || b.made == block_bytes_) b.ended = true;
  return b.made >= want;
}

bool InflatingBlocks::read(Medium& file, uint64_t from, uint64_t size, uint64_t within,
                           uint8_t* out, size_t n) {
  if (within > block_bytes_ || n > block_bytes_ - within) return false;
  Block* b = find(from);
  if (!b) b = start(file, from, size);
  if (!b) return false;
  b->used = ++clock_;
  if (!inflate_to(*b, within + n)) return false;
  std::memcpy(out, b->out.get() + within, n);
  return true;
}

}  // namespace disklore::media
