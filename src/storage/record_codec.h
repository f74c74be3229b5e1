#pragma once
// The database file, byte by byte. A binary stream: lines end with a single
// LF, numbers are little-endian, and a word of 0xFFFF cannot be stored (the
// word reader and writer use it as their failure value).
//
//   offset  size      content
//   0       9         magic line "DISKLORE" LF
//   9       5         version line "2.01" LF (a first character "1": version 1)
//   14      2         nv, number of disks
//   16      2         ns, number of subdirectories, "Root" included
//   18      2         nf, number of files
//   20      26 x nv   disk entries, disk 0 first:
//                       0  11  volume name, blank-padded, no terminator
//                       11  4  total      bytes total     } the 15-byte
//                       15  4  free       bytes free      } fixed part of
//                       19  2  nfiles                     } the diskrec
//                       21  2  nsubdirs                   }
//                       23  2  indexed    packed date     }
//                       25  1  bootable   "Y" or "N"      }
//   then    variable  ns subdirectory entries, entry 0 ("Root") first:
//                       0   2  number of the disk it belongs to (0 for Root)
//                       2  n+1 path and LF (\GAMES\OLD)
//   then    variable  nf file entries, file 0 first:
//                       0   9  name, NUL-filled      } the 25-byte
//                       9   4  extension, NUL-filled } fixed part of
//                       13  2  date   packed         } the filerec
//                       15  2  time   packed         }
//                       17  4  size                  }
//                       21  2  disk number           }
//                       23  2  subdirectory number   }
//                       25  1  comment marker: "C" and a line follow, blank none
//                       next 1 category marker, the same; absent in version 1
//
// Nothing follows the last file entry; the loader ignores anything that does.
// The loader takes every marker byte other than a blank as "C". A text line
// (path, comment, category) holds at most 254 characters of 8 bits, any byte
// but an LF; the magic and version lines are read with bit 7 cleared, 8Ah
// ending them as an LF does.

#include <array>
#include <cstdint>
#include <cstring>

#include "database/records.h"
#include "platform/byte_order.h"

namespace disklore {

inline constexpr char kDatabaseMagic[] = "DISKLORE";
inline constexpr char kDatabaseVersion[] = "2.01";
inline constexpr char kDefaultDatabase[] = "DISKLORE.DIR";

inline constexpr size_t kVolumeNameBytes = 11;
inline constexpr size_t kDiskFixedBytes = 15;
inline constexpr size_t kFileFixedBytes = 25;

// The loader's one line buffer for paths, comments and categories: a line
// of up to 254 characters; the writer never writes a longer one.
inline constexpr size_t kLineBytes = 255;

inline constexpr uint8_t kMarkerText = 'C';
inline constexpr uint8_t kMarkerNone = ' ';

using DiskFixed = std::array<uint8_t, kDiskFixedBytes>;
using FileFixed = std::array<uint8_t, kFileFixedBytes>;

DiskFixed encode_disk_fixed(const DiskRec& d);
void decode_disk_fixed(const DiskFixed& bytes, DiskRec* d);

FileFixed encode_file_fixed(const FileRec& f);
// Inline: a scan decodes every file of every catalogue.
inline void decode_file_fixed(const FileFixed& b, FileRec* f) {
  std::memcpy(f->name.data(), &b[0], 9);
  std::memcpy(f->ext.data(), &b[9], 4);
  f->name[8] = '\0';
  f->ext[3] = '\0';
  f->date = get_le16(&b[13]);
  f->time = get_le16(&b[15]);
  f->size = get_le32(&b[17]);
  f->disk = get_le16(&b[21]);
  f->subdir = get_le16(&b[23]);
}

}  // namespace disklore
