#pragma once
// The partition table (MBR) of a hard-disk image, as far as the reader
// needs it: where the FAT volume may begin.
//
// Byte table of the first sector (little-endian):
//
//   1BEh  4 × 16  partition entries; in each:
//            +04h  1  type (0: unused)
//            +08h  4  first sector (512-byte sectors from the start of the disk)
//            +0Ch  4  number of sectors
//   1FEh  2       55h AAh

#include <cstdint>
#include <vector>

namespace disklore::fat {

struct PartitionSpan {
  uint64_t offset = 0;  // bytes from the start of the disk
  uint64_t bytes = 0;
};

// The partitions worth trying, in the order to try them: first the entries
// of a FAT type, then every other used entry. Empty when the sector holds no
// partition table.
std::vector<PartitionSpan> partition_candidates(const uint8_t* sector);

}  // namespace disklore::fat
