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
#include <cstddef>
#include <cstdint>
#include <optional>

namespace disklore::fat {

// The most bytes the two FATs and the root directory of a DOS 1.x layout
// take after the boot sector (the 360K one: 4 + 7 sectors).
constexpr size_t kDos1SystemBytes = size_t{11} * 512;

// The boot sector DOS 2 would have assumed for a volume of `volume_bytes`
// whose sectors after the boot sector begin with the `n` bytes at
// `system`; none unless they are what a DOS 1.x diskette holds there: the
// media byte of one of the four layouts and two FFh bytes, two FAT copies
// that agree, and a root directory of plausible entries (names of DOS
// characters, or free slots; no impossible attribute bits; start clusters
// within the disk). Data that merely begins with a media byte is no
// diskette. The volume may be shorter than its layout's diskette (a cut
// image: the reader reads what it holds) but must hold the FATs and the
// root directory; a longer one is no such diskette.
std::optional<std::array<uint8_t, 512>> dos1_boot_sector(const uint8_t* system, size_t n,
                                                         uint64_t volume_bytes);

}  // namespace disklore::fat
