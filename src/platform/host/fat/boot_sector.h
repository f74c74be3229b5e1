#pragma once
// The boot sector of a FAT volume and the layout it describes.
//
// Byte table (offsets from the start of the volume, little-endian):
//
//   0Bh  2  bytes per sector: 512, 1024, 2048 or 4096
//   0Dh  1  sectors per cluster: a power of two, 1 to 128
//   0Eh  2  reserved sectors, the boot sector included: at least 1
//   10h  1  number of FATs: at least 1
//   11h  2  root directory entries (FAT12/16; ignored on FAT32)
//   13h  2  total sectors, 16-bit; 0 means the 32-bit field at 20h
//   16h  2  sectors per FAT, 16-bit; 0 means FAT32 and the field at 24h
//   20h  4  total sectors, 32-bit
//  FAT12/16:
//   26h  1  extended boot signature; 29h: a label copy of 11 bytes at 2Bh
//  FAT32:
//   24h  4  sectors per FAT, 32-bit
//   28h  2  flags: bit 7 set = only the FAT numbered in bits 0-3 is active
//   2Ch  4  first cluster of the root directory
//   32h  2  sector of the backup boot sector (0 or FFFFh: none)
//   42h  1  extended boot signature; 29h: a label copy of 11 bytes at 47h
//
// The FAT type follows from the count of data clusters (below 4085 FAT12,
// else FAT16) unless the 16-bit FAT size is 0, which makes it FAT32. The
// cluster count is clipped to what the FAT can describe and to the part of
// the data area that the image really holds, so that every cluster number
// the reader accepts lies inside the image.

#include <cstdint>
#include <optional>

namespace disklore::fat {

enum class FatType { kFat12, kFat16, kFat32 };

inline constexpr uint32_t kBootSectorBytes = 512;

struct Geometry {
  FatType type = FatType::kFat12;
  uint32_t bytes_per_sector = 0;
  uint32_t sectors_per_cluster = 0;
  uint32_t reserved_sectors = 0;
  uint32_t root_entries = 0;  // FAT12/16 fixed root; 0 on FAT32
  uint32_t root_cluster = 0;  // FAT32
  uint32_t clusters = 0;      // data clusters, numbered 2 .. clusters + 1
  uint64_t fat_offset = 0;    // the FAT the reader uses (the active one)
  uint64_t fat_bytes = 0;     // its length
  uint64_t root_offset = 0;   // FAT12/16 fixed root
  uint64_t data_offset = 0;   // cluster 2
  uint32_t cluster_bytes = 0;
  uint32_t label_copy_offset = 0;   // 2Bh or 47h where the extended signature is; else 0
  uint32_t backup_boot_sector = 0;  // FAT32; 0 when there is none

  uint32_t last_cluster() const { return clusters + 1; }
  bool is_cluster(uint32_t c) const { return c >= 2 && c <= last_cluster(); }
  uint64_t cluster_offset(uint32_t c) const {
    return data_offset + static_cast<uint64_t>(c - 2) * cluster_bytes;
  }
};

// The layout that the boot sector `sector` (its first 512 bytes) describes
// for a volume of `volume_bytes`; none when the boot sector is impossible or
// its FATs and root directory do not lie inside the volume.
std::optional<Geometry> parse_boot_sector(const uint8_t* sector, uint64_t volume_bytes);

}  // namespace disklore::fat
