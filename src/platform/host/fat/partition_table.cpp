#include "platform/host/fat/partition_table.h"

#include <cstddef>

#include "platform/host/fat/le_bytes.h"

namespace disklore::fat {

namespace {

bool is_fat_type(uint8_t t) {
  switch (t) {
    case 0x01:  // FAT12
    case 0x04:  // FAT16 below 32 MB
    case 0x06:  // FAT16
    case 0x0B:  // FAT32
    case 0x0C:  // FAT32, LBA
    case 0x0E:  // FAT16, LBA
    case 0x11:  // the same, hidden
    case 0x14:
    case 0x16:
    case 0x1B:
    case 0x1C:
    case 0x1E:
      return true;
    default:
      return false;
  }
}

// Entries that never hold a volume of their own: extended partitions and
// the guard entry of a GUID partition table.
bool is_container(uint8_t t) {
  return t == 0x05 || t == 0x0F || t == 0x85 || t == 0xEE;
}

}  // namespace

std::vector<PartitionSpan> partition_candidates(const uint8_t* s) {
  std::vector<PartitionSpan> out;
  if (s[0x1FE] != 0x55 || s[0x1FF] != 0xAA) return out;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < 4; ++i) {
      const uint8_t* e = s + 0x1BE + 16 * i;
      const uint8_t type = e[4];
      const uint32_t first = get32(e + 8);
      const uint32_t count = get32(e + 12);
      if (type == 0 || is_container(type) || first == 0 || count == 0) continue;
      if (is_fat_type(type) != (pass == 0)) continue;
      out.push_back({static_cast<uint64_t>(first) * 512, static_cast<uint64_t>(count) * 512});
    }
  }
  return out;
}

}  // namespace disklore::fat
