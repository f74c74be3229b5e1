#include "platform/host/media/vhd.h"
#include "platform/byte_order.h"
#include "platform/host/media/blocked_medium.h"
#include "platform/host/media/map_entries.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace disklore::media {

namespace {

constexpr size_t kFooterBytes = 512;
constexpr size_t kHeaderBytes = 1024;
constexpr uint64_t kSector = 512;
constexpr uint32_t kUnallocated = 0xFFFFFFFF;

enum DiskType : uint32_t { kFixed = 2, kDynamic = 3, kDifferencing = 4 };

// Whether the footer or header `p` of `n` bytes, its checksum at
// `checksum_at`, is whole: the checksum is the complement of the sum of
// every other byte.
bool sums_right(const uint8_t* p, size_t n, size_t checksum_at) {
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i)
    if (i < checksum_at || i >= checksum_at + 4) sum += p[i];
  return ~sum == get_be32(p + checksum_at);
}

bool has_cookie(Medium& file, uint64_t at) {
  char cookie[8];
  return file.read(at, cookie, sizeof cookie) && std::memcmp(cookie, "conectix", 8) == 0;
}

// A sound footer at `at` into `footer`.
bool read_footer(Medium& file, uint64_t at, uint8_t* footer) {
  return file.read(at, footer, kFooterBytes) && std::memcmp(footer, "conectix", 8) == 0 &&
         sums_right(footer, kFooterBytes, 0x40);
}

// A fixed disk: the file before its footer.
class FixedDisk : public Medium {
 public:
  FixedDisk(std::unique_ptr<Medium> file, uint64_t size)
      : file_(std::move(file)), size_(size), data_(file_->length() - kFooterBytes) {}

  uint64_t length() const override { return size_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    // Never past the disk, nor into the footer when the file is shorter
    // than the disk it claims.
    if (offset > size_ || n > size_ - offset || offset + n > data_) return false;
    return file_->read(offset, buffer, n);
  }

 private:
  std::unique_ptr<Medium> file_;
  uint64_t size_;
  uint64_t data_;
};

// A dynamic disk: blocks found through the allocation table.
class DynamicDisk : public BlockedMedium {
 public:
  DynamicDisk(std::unique_ptr<Medium> file, uint64_t size, uint32_t block_size,
              std::vector<uint32_t> table)
      : BlockedMedium(std::move(file), size, block_size),
        // A bit per sector, padded to whole sectors.
        bitmap_((block_size / kSector + 8 * kSector - 1) / (8 * kSector) * kSector),
        table_(std::move(table)) {}

 private:
  bool read_piece(uint64_t block, uint64_t within, uint8_t* out, size_t n) override {
    if (block >= table_.size()) return false;
    const uint32_t sector = table_[block];
    if (sector == kUnallocated) {
      std::memset(out, 0, n);
      return true;
    }
    return file().read(sector * kSector + bitmap_ + within, out, n);
  }

  uint64_t bitmap_;
  std::vector<uint32_t> table_;
};

std::unique_ptr<Medium> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return nullptr;
}

std::unique_ptr<Medium> open_dynamic(std::unique_ptr<Medium> file, const uint8_t* footer,
                                     std::string* why) {
  const uint64_t size = get_be64(footer + 0x30);
  uint8_t header[kHeaderBytes];
  if (!file->read(get_be64(footer + 0x10), header, sizeof header) ||
      std::memcmp(header, "cxsparse", 8) != 0 || !sums_right(header, sizeof header, 0x24))
    return refuse(why, "the VHD's block table header is damaged");
  const uint32_t block_size = get_be32(header + 0x20);
  if (block_size < kSector || (block_size & (block_size - 1)) != 0)
    return refuse(why, "the VHD's block size is damaged");
  const uint64_t needed = size / block_size + (size % block_size != 0);
  std::vector<uint32_t> table;
  if (!read_map_entries(*file, get_be64(header + 0x10),
                        std::min<uint64_t>(get_be32(header + 0x1C), needed), ByteOrder::kBig,
                        &table))
    return refuse(why, "the VHD's block table cannot be read");
  return std::make_unique<DynamicDisk>(std::move(file), size, block_size, std::move(table));
}

}  // namespace

bool is_vhd(Medium& file) {
  const uint64_t length = file.length();
  return length >= kFooterBytes && (has_cookie(file, length - kFooterBytes) || has_cookie(file, 0));
}

std::unique_ptr<Medium> open_vhd(std::unique_ptr<Medium> file, std::string* why) {
  uint8_t footer[kFooterBytes];
  const uint64_t length = file->length();
  const bool at_end = length >= kFooterBytes && read_footer(*file, length - kFooterBytes, footer);
  // Only a dynamic disk keeps a copy of its footer at the start.
  if (!at_end && !(read_footer(*file, 0, footer) && get_be32(footer + 0x3C) != kFixed))
    return refuse(why, "the VHD footer is damaged");
  switch (get_be32(footer + 0x3C)) {
    case kFixed:
      return std::make_unique<FixedDisk>(std::move(file), get_be64(footer + 0x30));
    case kDynamic:
      return open_dynamic(std::move(file), footer, why);
    case kDifferencing:
      return refuse(why, "a differencing VHD needs its parent disk");
    default:
      return refuse(why, "an unknown kind of VHD");
  }
}

}  // namespace disklore::media
