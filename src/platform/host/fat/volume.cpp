#include "platform/host/fat/volume.h"

#include <algorithm>
#include <unordered_set>

#include "platform/byte_order.h"
#include "platform/host/fat/dos1_disks.h"

namespace disklore::fat {

namespace {

// The FAT is read in blocks of this size as the chains need them, kept
// for as long as the volume is: large enough that a compressed container
// inflates each of its clusters holding the FAT once or twice in a walk,
// and not once for every few entries.
constexpr uint64_t kFatBlock = 65536;

// The layout of a FAT volume of `bytes` at `offset` on `disk`, from its
// boot sector or, for a DOS 1.x diskette, from its media byte.
std::optional<Geometry> layout_at(media::Medium& disk, uint64_t offset, uint64_t bytes) {
  uint8_t boot[kBootSectorBytes];
  if (bytes < kBootSectorBytes || !disk.read(offset, boot, sizeof boot)) return std::nullopt;
  if (auto g = parse_boot_sector(boot, bytes)) return g;
  // No parameter block: the FATs and root directory a DOS 1.x diskette
  // would have, as far as the volume holds them.
  uint8_t system[kDos1SystemBytes];
  const auto n = static_cast<size_t>(std::min<uint64_t>(bytes - kBootSectorBytes, sizeof system));
  if (!disk.read(offset + kBootSectorBytes, system, n)) return std::nullopt;
  const auto assumed = dos1_boot_sector(system, n, bytes);
  return assumed ? parse_boot_sector(assumed->data(), bytes) : std::nullopt;
}

}  // namespace

std::vector<media::PartitionSpan> Volume::volumes(media::Medium& disk) {
  std::vector<media::PartitionSpan> out;
  uint8_t first[kBootSectorBytes];
  if (!disk.read(0, first, sizeof first) || parse_boot_sector(first, disk.length())) return out;
  for (const media::PartitionSpan& p : media::partitions(disk))
    if (layout_at(disk, p.offset, p.bytes)) out.push_back(p);
  return out;
}

std::unique_ptr<Volume> Volume::open(std::shared_ptr<media::Medium> disk, int partition) {
  if (!disk) return nullptr;
  if (partition == 0) {
    // A diskette or a partition image begins with its boot sector; a hard
    // disk begins with its partition table.
    if (auto g = layout_at(*disk, 0, disk->length()))
      return std::unique_ptr<Volume>(new Volume(disk, 0, disk->length(), *g));
    partition = 1;
  }
  const std::vector<media::PartitionSpan> found = volumes(*disk);
  if (partition < 1 || static_cast<size_t>(partition) > found.size()) return nullptr;
  const media::PartitionSpan& p = found[static_cast<size_t>(partition) - 1];
  const auto g = layout_at(*disk, p.offset, p.bytes);
  if (!g) return nullptr;
  return std::unique_ptr<Volume>(new Volume(std::move(disk), p.offset, p.bytes, *g));
}

bool Volume::read(uint64_t offset, void* buffer, size_t n) {
  if (offset > bytes_ || n > bytes_ - offset) return false;
  return disk_->read(base_ + offset, buffer, n);
}

bool Volume::write(uint64_t offset, const void* buffer, size_t n) {
  if (offset > bytes_ || n > bytes_ - offset) return false;
  return disk_->write(base_ + offset, buffer, n);
}

bool Volume::sync() {
  return disk_->sync();
}

const uint8_t* Volume::fat_block(uint64_t index) {
  auto it = fat_blocks_.find(index);
  if (it != fat_blocks_.end()) return it->second.empty() ? nullptr : it->second.data();
  std::vector<uint8_t>& block = fat_blocks_[index];
  const uint64_t start = index * kFatBlock;
  if (start >= g_.fat_bytes) return nullptr;
  const size_t n = static_cast<size_t>(std::min(kFatBlock, g_.fat_bytes - start));
  block.resize(n);
  if (!read(g_.fat_offset + start, block.data(), n)) {
    block.clear();  // remembered as unreadable
    return nullptr;
  }
  return block.data();
}

uint32_t Volume::fat_entry(uint32_t c) {
  auto byte_at = [this](uint64_t pos, bool& ok) -> uint8_t {
    const uint8_t* b = fat_block(pos / kFatBlock);
    const uint64_t in = pos % kFatBlock;
    if (!b || pos >= g_.fat_bytes) {
      ok = false;
      return 0;
    }
    return b[in];
  };
  bool ok = true;
  switch (g_.type) {
    case FatType::kFat12: {
      const uint64_t pos = static_cast<uint64_t>(c) * 3 / 2;
      const uint32_t w = byte_at(pos, ok) | (byte_at(pos + 1, ok) << 8);
      if (!ok) return 0;
      return (c & 1) ? (w >> 4) : (w & 0xFFF);
    }
    case FatType::kFat16: {
      const uint64_t pos = static_cast<uint64_t>(c) * 2;
      const uint32_t w = byte_at(pos, ok) | (byte_at(pos + 1, ok) << 8);
      return ok ? w : 0;
    }
    case FatType::kFat32: {
      const uint64_t pos = static_cast<uint64_t>(c) * 4;
      const uint8_t* b = fat_block(pos / kFatBlock);
      if (!b || pos + 4 > g_.fat_bytes) return 0;
      return get_le32(b + pos % kFatBlock) & 0x0FFFFFFF;
    }
  }
  return 0;
}

std::vector<uint32_t> Volume::chain(uint32_t first, uint64_t limit, bool* whole) {
  std::vector<uint32_t> out;
  std::unordered_set<uint32_t> seen;
  uint32_t c = first;
  while (out.size() < limit && g_.is_cluster(c) && seen.insert(c).second) {
    out.push_back(c);
    c = fat_entry(c);
  }
  // Whole when the chain ended at an end mark, or was only cut at the limit;
  // a free, bad or out-of-range entry or a loop breaks it.
  if (whole) {
    const uint32_t end_mark = g_.type == FatType::kFat12   ? 0xFF8
                              : g_.type == FatType::kFat16 ? 0xFFF8
                                                           : 0x0FFFFFF8;
    *whole = out.size() >= limit || (!out.empty() && c >= end_mark && !g_.is_cluster(c));
  }
  return out;
}

uint32_t Volume::count_free() {
  // Whole pairs of FAT12 entries, whole FAT16 and FAT32 entries per piece.
  constexpr size_t kPiece = size_t{3} * 4 * 4096;
  std::vector<uint8_t> piece;
  uint32_t free = 0;
  uint32_t c = 2;
  const uint32_t last = g_.last_cluster();
  uint64_t loaded_from = 0, loaded_to = 0;  // byte range of the FAT in `piece`
  auto load = [&](uint64_t pos) {
    loaded_from = pos - pos % kPiece;
    const uint64_t n =
        std::min<uint64_t>(kPiece, g_.fat_bytes - std::min(g_.fat_bytes, loaded_from));
    piece.resize(static_cast<size_t>(n));
    if (n == 0 || !read(g_.fat_offset + loaded_from, piece.data(), piece.size())) piece.clear();
    loaded_to = loaded_from + piece.size();
  };
  auto byte = [&](uint64_t pos) -> int {
    if (pos < loaded_from || pos >= loaded_to) load(pos);
    if (pos < loaded_from || pos >= loaded_to) return -1;
    return piece[static_cast<size_t>(pos - loaded_from)];
  };
  for (; c <= last; ++c) {
    uint32_t v = 0;
    switch (g_.type) {
      case FatType::kFat12: {
        const uint64_t pos = static_cast<uint64_t>(c) * 3 / 2;
        const int lo = byte(pos), hi = byte(pos + 1);
        if (lo < 0 || hi < 0) return free;
        const uint32_t w = static_cast<uint32_t>(lo | (hi << 8));
        v = (c & 1) ? (w >> 4) : (w & 0xFFF);
        break;
      }
      case FatType::kFat16: {
        const int lo = byte(c * 2ull), hi = byte(c * 2ull + 1);
        if (lo < 0 || hi < 0) return free;
        v = static_cast<uint32_t>(lo | (hi << 8));
        break;
      }
      case FatType::kFat32: {
        uint32_t w = 0;
        for (int i = 3; i >= 0; --i) {
          const int b = byte(c * 4ull + static_cast<unsigned>(i));
          if (b < 0) return free;
          w = (w << 8) | static_cast<uint32_t>(b);
        }
        v = w & 0x0FFFFFFF;
        break;
      }
    }
    if (v == 0) ++free;
  }
  return free;
}

}  // namespace disklore::fat
