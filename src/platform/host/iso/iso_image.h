#pragma once
// One opening of an ISO 9660 image on a disk (a medium: an image file, a
// device, the disc inside a container): the image's length, and what its primary volume descriptor
// says (volume identifier, logical block size, volume size, root directory).
//
// The image is known by its volume descriptors, not by its file name: from
// block 16 on, one descriptor a 2048-byte sector, each beginning with its
// type and "CD001"; the primary one (type 1) is looked for among at most
// 64 of them, up to the terminator (type 255). An image whose descriptors
// say ISO 9660 but whose primary descriptor is missing, or gives a logical
// block size other than 512, 1024 or 2048 bytes, is still that image, with
// no directory that can be read. Every read stays inside the image file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::iso {

inline constexpr uint32_t kSectorBytes = 2048;  // what a directory record never crosses

// Where a directory or a file's piece of data lies, in bytes from the start
// of the image.
struct Extent {
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

class Image {
 public:
  // None when `disk` holds no ISO 9660 volume.
  static std::unique_ptr<Image> open(std::shared_ptr<media::Medium> disk);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The 32 bytes of the volume identifier as recorded.
  const std::string& volume_id() const { return volume_id_; }
  uint32_t block_bytes() const { return block_bytes_; }
  uint32_t volume_blocks() const { return volume_blocks_; }
  uint64_t length() const { return length_; }
  // The root directory as the primary volume descriptor records it; none
  // (`usable` false) when the descriptor cannot be trusted to find it.
  bool usable() const { return block_bytes_ != 0; }
  Extent root() const { return root_; }
  // The root of the Joliet tree: the supplementary volume descriptor
  // (type 2) whose escape sequences (offset 88: "%/@", "%/C" or "%/E")
  // say its names are UCS-2, big-endian; none without one.
  std::optional<Extent> joliet_root() const { return joliet_root_; }

  // The byte offset of logical block `block`.
  uint64_t block_offset(uint64_t block) const { return block * block_bytes_; }
  // Reads `n` bytes at `offset`; false when any of them lies outside the
  // image or the system call fails.
  [[nodiscard]] bool read(uint64_t offset, void* buffer, size_t n) const;
  // Whether all of `e` lies inside the image.
  bool holds(const Extent& e) const { return e.offset <= length_ && e.bytes <= length_ - e.offset; }

 private:
  explicit Image(std::shared_ptr<media::Medium> disk)
      : disk_(std::move(disk)), length_(disk_->length()) {}
  bool read_primary();
  void read_joliet();

  std::shared_ptr<media::Medium> disk_;
  uint64_t length_;
  std::string volume_id_;
  uint32_t block_bytes_ = 0;  // 0: no usable primary descriptor
  uint32_t volume_blocks_ = 0;
  Extent root_;
  std::optional<Extent> joliet_root_;
};

// Whether `disk` holds an ISO 9660 volume (a quick look at its volume
// descriptors).
bool is_iso_image(media::Medium& disk);

}  // namespace disklore::iso
