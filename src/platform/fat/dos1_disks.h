#pragma once
// Diskettes written by DOS 1.x carry no parameter block in their boot
// sector: DOS 2 and later told their layout from the FAT's first byte, the
// media byte, alone. These are the four layouts it assumed:
//
//   media byte  size   sectors/track  heads  sectors/cluster  root entries  FAT sectors
//   FEh         160K   8              1      1                64            1
//   FCh         180K   9              1      1                64            2
//   FFh         320K   8              2      2                112           1
//   FDh         360K   9              2      2                112           2
//
// always 512-byte sectors, one reserved sector (the boot sector) and two
// FATs. The FAT begins in the second sector with the media byte and two
// FFh bytes.

#include <array>
#include <cstdint>
#include <optional>

namespace disklore::fat {

// The boot sector DOS 2 would have assumed for a volume of `volume_bytes`
// whose second sector is `fat_sector` (its first 3 bytes are looked at);
// none when they are not one of the four layouts, or the volume is longer
// than that layout's diskette. A shorter volume (a cut image) is allowed:
// the reader reads what it holds.
std::optional<std::array<uint8_t, 512>> dos1_boot_sector(const uint8_t* fat_sector,
                                                         uint64_t volume_bytes);

}  // namespace disklore::fat
