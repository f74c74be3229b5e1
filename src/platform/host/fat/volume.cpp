#include "platform/host/fat/volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_set>

#include "platform/host/fat/le_bytes.h"
#include "platform/host/fat/partition_table.h"
#include "platform/host/media/image_io.h"

namespace disklore::fat {

namespace {

// The FAT is read in blocks of this size as the chains need them.
constexpr uint64_t kFatBlock = 4096;

}  // namespace

std::unique_ptr<Volume> Volume::open(const std::string& path, Access access, OpenError* error) {
  auto fail = [&](OpenError e) {
    if (error) *error = e;
    return std::unique_ptr<Volume>();
  };
  // Opened without waiting: a pipe or a terminal line in the drive map must
  // not hold the program up (it is refused at once below); an image or a
  // block device is then read in the ordinary way.
  const int flags =
      (access == Access::kWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return fail(OpenError::kCannotOpen);
  const uint64_t length = image_length(fd);
  if (length == 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return fail(OpenError::kCannotOpen);
  }
  uint8_t sector[kBootSectorBytes];
  if (length < kBootSectorBytes || !pread_all(fd, sector, sizeof sector, 0)) {
    ::close(fd);
    return fail(OpenError::kNotFat);
  }
  // A diskette or a partition image begins with its boot sector; a hard
  // disk begins with its partition table.
  if (auto g = parse_boot_sector(sector, length)) {
    if (error) *error = OpenError::kNone;
    return std::unique_ptr<Volume>(new Volume(fd, 0, length, *g));
  }
  for (const PartitionSpan& p : partition_candidates(sector)) {
    if (p.offset >= length || length - p.offset < kBootSectorBytes) continue;
    const uint64_t bytes = std::min(p.bytes, length - p.offset);
    uint8_t boot[kBootSectorBytes];
    if (!pread_all(fd, boot, sizeof boot, p.offset)) continue;
    if (auto g = parse_boot_sector(boot, bytes)) {
      if (error) *error = OpenError::kNone;
      return std::unique_ptr<Volume>(new Volume(fd, p.offset, bytes, *g));
    }
  }
  ::close(fd);
  return fail(OpenError::kNotFat);
}

Volume::~Volume() {
  ::close(fd_);
}

bool Volume::read(uint64_t offset, void* buffer, size_t n) {
  if (offset > bytes_ || n > bytes_ - offset) return false;
  return pread_all(fd_, static_cast<uint8_t*>(buffer), n, base_ + offset);
}

bool Volume::write(uint64_t offset, const void* buffer, size_t n) {
  if (offset > bytes_ || n > bytes_ - offset) return false;
  return pwrite_all(fd_, static_cast<const uint8_t*>(buffer), n, base_ + offset);
}

bool Volume::sync() {
  return ::fsync(fd_) == 0;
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
      return get32(b + pos % kFatBlock) & 0x0FFFFFFF;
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
