#include "platform/host/media/vdi.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace disklore::media {

namespace {

constexpr uint32_t kSignature = 0xBEDA107F;
constexpr uint32_t kVersion = 0x00010001;
constexpr size_t kHeaderBytes = 0x188;  // through the blocks allocated
constexpr uint32_t kSector = 512;
constexpr uint32_t kNotAllocated = 0xFFFFFFFF;
constexpr uint32_t kZeroBlock = 0xFFFFFFFE;

enum ImageType : uint32_t { kDynamic = 1, kFixed = 2, kUndo = 3, kDifferencing = 4 };

class VdiDisk : public Medium {
 public:
  VdiDisk(std::unique_ptr<Medium> file, uint64_t size, uint32_t block_size, uint64_t data,
          std::vector<uint32_t> map)
      : file_(std::move(file)),
        size_(size),
        block_size_(block_size),
        data_(data),
        map_(std::move(map)) {}

  uint64_t length() const override { return size_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
      const uint64_t block = offset / block_size_;
      const uint64_t within = offset % block_size_;
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, block_size_ - within));
      if (!read_piece(block, within, out, piece)) return false;
      offset += piece;
      out += piece;
      n -= piece;
    }
    return true;
  }

 private:
  bool read_piece(uint64_t block, uint64_t within, uint8_t* out, size_t n) {
    if (block >= map_.size()) return false;
    const uint32_t entry = map_[block];
    if (entry == kNotAllocated || entry == kZeroBlock) {
      std::memset(out, 0, n);
      return true;
    }
    return file_->read(data_ + entry * block_size_ + within, out, n);
  }

  std::unique_ptr<Medium> file_;
  uint64_t size_;
  uint64_t block_size_;
  uint64_t data_;
  std::vector<uint32_t> map_;
};

std::unique_ptr<Medium> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return nullptr;
}

// The block map's entries that the disk needs and the file holds.
bool read_map(Medium& file, uint64_t offset, uint64_t entries, std::vector<uint32_t>* map) {
  const uint64_t held = offset < file.length() ? (file.length() - offset) / 4 : 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(entries, held)) * 4);
  if (!bytes.empty() && !file.read(offset, bytes.data(), bytes.size())) return false;
  map->resize(bytes.size() / 4);
  for (size_t i = 0; i < map->size(); ++i) (*map)[i] = get_le32(&bytes[i * 4]);
  return true;
}

// Why the header `h` describes no disk this reader can read; null when it
// does.
const char* unreadable(const uint8_t* h) {
  if (get_le32(h + 0x44) != kVersion) return "an unsupported VDI version";
  switch (get_le32(h + 0x4C)) {
    case kDynamic:
    case kFixed:
      break;
    case kDifferencing:
      return "a differencing VDI needs its parent disk";
    case kUndo:
      return "an undo VDI needs its base disk";
    default:
      return "an unknown kind of VDI";
  }
  const uint32_t block_size = get_le32(h + 0x178);
  if (get_le32(h + 0x168) != kSector || get_le32(h + 0x17C) != 0 || block_size < kSector ||
      (block_size & (block_size - 1)) != 0)
    return "an unsupported VDI block layout";
  if (get_le32(h + 0x184) > get_le32(h + 0x180)) return "the VDI header is damaged";
  return nullptr;
}

}  // namespace

bool is_vdi(Medium& file) {
  uint8_t signature[4];
  return file.read(0x40, signature, sizeof signature) && get_le32(signature) == kSignature;
}

std::unique_ptr<Medium> open_vdi(std::unique_ptr<Medium> file, std::string* why) {
  uint8_t h[kHeaderBytes];
  if (!file->read(0, h, sizeof h)) return refuse(why, "the VDI header is cut short");
  if (get_le32(h + 0x40) != kSignature) return refuse(why, "the VDI header is damaged");
  if (const char* reason = unreadable(h)) return refuse(why, reason);
  const uint64_t size = get_le64(h + 0x170);
  const uint32_t block_size = get_le32(h + 0x178);
  const uint64_t needed = size / block_size + (size % block_size != 0);
  std::vector<uint32_t> map;
  if (!read_map(*file, get_le32(h + 0x154), std::min<uint64_t>(get_le32(h + 0x180), needed), &map))
    return refuse(why, "the VDI block map cannot be read");
  return std::make_unique<VdiDisk>(std::move(file), size, block_size, get_le32(h + 0x158),
                                   std::move(map));
}

}  // namespace disklore::media
