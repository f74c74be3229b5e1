#include "platform/host/iso/iso_image.h"

#include <cstring>

#include "platform/byte_order.h"

namespace disklore::iso {

namespace {

constexpr uint64_t kFirstDescriptor = 16 * uint64_t{kSectorBytes};
constexpr int kMaxDescriptors = 64;

// A volume descriptor's header: "CD001", version 1.
bool is_descriptor(const uint8_t* d) {
  return std::memcmp(d + 1, "CD001", 5) == 0 && d[6] == 1;
}

}  // namespace

std::unique_ptr<Image> Image::open(std::shared_ptr<media::Medium> disk) {
  if (!disk || !is_iso_image(*disk)) return nullptr;
  std::unique_ptr<Image> image(new Image(std::move(disk)));
  if (image->read_primary()) image->read_joliet();
  return image;
}

bool Image::read(uint64_t offset, void* buffer, size_t n) const {
  if (offset > length_ || n > length_ - offset) return false;
  return disk_->read(offset, buffer, n);
}

bool Image::read_primary() {
  uint8_t d[kSectorBytes];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    if (!read(kFirstDescriptor + uint64_t(i) * kSectorBytes, d, sizeof d) || !is_descriptor(d))
      return false;
    if (d[0] == 255) return false;  // the terminator: no primary descriptor
    if (d[0] != 1) continue;
    volume_id_.assign(reinterpret_cast<const char*>(d + 40), 32);
    volume_blocks_ = get_le32(d + 80);
    const uint32_t block = get_le16(d + 128);
    if (block != 512 && block != 1024 && block != 2048) return false;
    const uint8_t* root = d + 156;
    if (root[0] < 34) return false;
    block_bytes_ = block;
    root_.offset = block_offset(uint64_t{get_le32(root + 2)} + root[1]);
    root_.bytes = get_le32(root + 10);
    return true;
  }
  return false;
}

void Image::read_joliet() {
  uint8_t d[kSectorBytes];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    if (!read(kFirstDescriptor + uint64_t(i) * kSectorBytes, d, sizeof d) || !is_descriptor(d) ||
        d[0] == 255)
      return;
    const bool ucs2 =
        d[0] == 2 && d[88] == '%' && d[89] == '/' && (d[90] == '@' || d[90] == 'C' || d[90] == 'E');
    const uint8_t* root = d + 156;
    if (!ucs2 || root[0] < 34 || get_le16(d + 128) != block_bytes_) continue;
    joliet_root_ =
        Extent{block_offset(uint64_t{get_le32(root + 2)} + root[1]), get_le32(root + 10)};
    return;
  }
}

bool is_iso_image(media::Medium& disk) {
  uint8_t first[7];
  return disk.length() >= kFirstDescriptor + kSectorBytes &&
         disk.read(kFirstDescriptor, first, sizeof first) && is_descriptor(first);
}

}  // namespace disklore::iso
