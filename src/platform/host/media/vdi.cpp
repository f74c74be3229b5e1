#include "platform/host/media/vdi.h"
#include "platform/byte_order.h"
#include "platform/host/media/blocked_medium.h"
#include "platform/host/media/map_entries.h"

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

class VdiDisk : public BlockedMedium {
 public:
  VdiDisk(std::unique_ptr<Medium> file, uint64_t size, uint32_t block_size, uint64_t data,
          std::vector<uint32_t> map)
      : BlockedMedium(std::move(file), size, block_size), data_(data), map_(std::move(map)) {}

 private:
  bool read_piece(uint64_t block, uint64_t within, uint8_t* out, size_t n) override {
    if (block >= map_.size()) return false;
    const uint32_t entry = map_[block];
    if (entry == kNotAllocated || entry == kZeroBlock) {
      std::memset(out, 0, n);
      return true;
    }
    return file().read(data_ + entry * block_bytes() + within, out, n);
  }

  uint64_t data_;
  std::vector<uint32_t> map_;
};

std::unique_ptr<Medium> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return nullptr;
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
  if (!read_map_entries(*file, get_le32(h + 0x154), std::min<uint64_t>(get_le32(h + 0x180), needed),
                        ByteOrder::kLittle, &map))
    return refuse(why, "the VDI block map cannot be read");
  return std::make_unique<VdiDisk>(std::move(file), size, block_size, get_le32(h + 0x158),
                                   std::move(map));
}

}  // namespace disklore::media
