#pragma once
// A VHD virtual hard disk: the disk's flat bytes, read through its footer
// and, for a dynamic disk, its block allocation table.
//
// Footer: the last 512 bytes of the file (a dynamic disk keeps a copy in
// its first 512 bytes). Big-endian:
//
//   00h  8  cookie "conectix"
//   10h  8  data offset: the dynamic header's place in the file (a fixed
//           disk: FFFFFFFFFFFFFFFFh)
//   30h  8  current size: the disk's length in bytes
//   3Ch  4  disk type: 2 fixed, 3 dynamic, 4 differencing
//   40h  4  checksum: the one's complement of the sum of the footer's
//           bytes, this field's four taken as zero
//
// Fixed disk: the disk's bytes are the file before its footer.
//
// Dynamic header (1024 bytes at the footer's data offset). Big-endian:
//
//   00h  8  cookie "cxsparse"
//   10h  8  table offset: the block allocation table's place in the file
//   1Ch  4  max table entries
//   20h  4  block size: a power of two, 2 MiB as a rule
//   24h  4  checksum, as the footer's, over the 1024 bytes
//
// Block allocation table: one 32-bit entry per block of the disk, the
// sector (512 bytes) of the file where the block begins, FFFFFFFFh for a
// block never written, which reads as zeros. A block is its sector bitmap
// (a bit per sector, padded to whole sectors), then its data. The bitmap
// tells a differencing disk which sectors are its own; a dynamic disk's
// block holds all its sectors, so its data is read whole.
//
// A footer whose checksum fails is damaged; the copy at the start then
// stands in for a dynamic disk's (a file cut short loses its end). The
// table is read at opening, no further than the entries the disk needs
// and the file holds; a block past the table or an entry pointing past the
// file's end makes the reads touching that block fail, and the rest of the
// disk still reads.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` has a VHD footer at its end or at its start.
bool is_vhd(Medium& file);

// The disk inside the VHD image `file`; none, with `why` set, for a
// damaged footer or dynamic header, a differencing disk (it needs its
// parent) or an unknown disk type.
std::unique_ptr<Medium> open_vhd(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
