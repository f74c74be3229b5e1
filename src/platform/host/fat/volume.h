#pragma once
// One opening of a FAT volume on a disk (a medium: an image, a device, the
// disk inside a container): where the volume lies on it (the whole disk,
// or one of its partitions), the layout from its boot sector, and the FAT
// as far as it has been read.
//
// Every read stays inside the volume. Cluster chains are followed through
// the FAT with a visited set: a free, reserved, bad or out-of-range value,
// an end mark, or a cluster met before ends the chain, so a looping or
// cross-linked FAT can never make a walk go round.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/fat/boot_sector.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/partitions.h"

namespace disklore::fat {

class Volume {
 public:
  // The FAT volume on `disk`: with `partition` 0 the disk itself when it
  // begins with a boot sector (a diskette, a partition's image), else its
  // first FAT partition; with 1, 2, ... that FAT volume of volumes(). None
  // when there is no such volume.
  static std::unique_ptr<Volume> open(std::shared_ptr<media::Medium> disk, int partition = 0);

  // The FAT volumes among the partitions of `disk`, in the order DOS
  // numbered their drives; empty when the disk itself is one volume (or
  // holds none).
  static std::vector<media::PartitionSpan> volumes(media::Medium& disk);

  ~Volume() = default;
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  const Geometry& geometry() const { return g_; }

  // Reads or writes `n` bytes at `offset` from the start of the volume;
  // false when any of them lies outside it or the system call fails.
  [[nodiscard]] bool read(uint64_t offset, void* buffer, size_t n);
  [[nodiscard]] bool write(uint64_t offset, const void* buffer, size_t n);
  [[nodiscard]] bool sync();

  // The FAT entry of cluster `c` (0 when it cannot be read, which ends
  // any chain through it).
  uint32_t fat_entry(uint32_t c);

  // The clusters of the chain that begins at `first`, at most `limit` of
  // them; empty when `first` is no data cluster. *whole, when asked, tells
  // whether the chain ended at an end mark (or reached the limit) rather
  // than at a free, bad or out-of-range entry or a loop.
  std::vector<uint32_t> chain(uint32_t first, uint64_t limit, bool* whole = nullptr);

  // The number of free clusters (FAT entry 0) among 2 .. clusters + 1.
  uint32_t count_free();

 private:
  Volume(std::shared_ptr<media::Medium> disk, uint64_t base, uint64_t bytes, const Geometry& g)
      : disk_(std::move(disk)), base_(base), bytes_(bytes), g_(g) {}

  const uint8_t* fat_block(uint64_t index);

  std::shared_ptr<media::Medium> disk_;
  uint64_t base_;   // where the volume begins in the image
  uint64_t bytes_;  // its length
  Geometry g_;
  std::unordered_map<uint64_t, std::vector<uint8_t>> fat_blocks_;
};

}  // namespace disklore::fat
