#pragma once
// A VDI virtual disk: the disk's flat bytes, read through its block map.
//
// Header (version 1.1), at the start of the file. Little-endian:
//
//   000h  64  text naming the image kind (not read)
//   040h   4  signature BEDA107Fh
//   044h   4  version: 00010001h (1.1), major in the high word
//   04Ch   4  image type: 1 dynamic, 2 fixed (3 undo and 4 differencing
//             disks need another image)
//   154h   4  offset of the block map in the file
//   158h   4  offset of the data: block 0 of the file
//   168h   4  sector size: 512
//   170h   8  disk size in bytes
//   178h   4  block size: a power of two, 1 MiB as a rule
//   17Ch   4  extra bytes before each block's data: 0
//   180h   4  blocks in image: the block map's entries
//   184h   4  blocks allocated: at most the blocks in image
//
// Block map: one 32-bit entry per block of the disk, the number of the
// file's block that holds it (at data offset + number x block size);
// FFFFFFFFh (never written) and FFFFFFFEh (a block of zeros) read as zeros.
//
// The map is read at opening, no further than the entries the disk needs
// and the file holds; a block past the map or an entry pointing past the
// file's end makes the reads touching that block fail, and the rest of the
// disk still reads.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins with a VDI header's signature.
bool is_vdi(Medium& file);

// The disk inside the VDI image `file`; none, with `why` set, for a header
// cut short or of another version, a differencing or undo disk, or a
// layout this reader does not know (sector size, block size, extra bytes).
std::unique_ptr<Medium> open_vdi(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
