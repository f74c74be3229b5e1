#pragma once
// The partition table (MBR) of a hard disk, with the logical partitions of
// its extended partition: where each volume of the disk may lie.
//
// Byte table of a partition sector (the disk's first sector, and each
// extended boot record of the chain; little-endian):
//
//   1BEh  4 × 16  partition entries; in each:
//            +04h  1  type (0: unused; 05h, 0Fh, 85h: an extended partition)
//            +08h  4  first sector (512-byte sectors; in an extended boot
//                     record, from the start of that record for the
//                     volume, from the start of the extended partition for
//                     the next record)
//            +0Ch  4  number of sectors
//   1FEh  2       55h AAh
//
// A chain that loops, runs past the disk or goes on for more than 128
// records ends where it goes wrong; what was found before stays.

#include <cstdint>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

struct PartitionSpan {
  uint64_t offset = 0;  // bytes from the start of the disk
  uint64_t bytes = 0;   // held to the end of the disk
  uint8_t type = 0;
};

// The used partitions of `disk` in the order DOS numbered their drives'
// volumes: the primary entries in table order, then the logical partitions
// along the chain. Empty when its first sector holds no partition table.
std::vector<PartitionSpan> partitions(Medium& disk);

}  // namespace disklore::media
