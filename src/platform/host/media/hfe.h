#pragma once
// HxC floppy emulator images (.HFE, versions 1 and 3): the bit cells of
// every track of a diskette, presented as the raw image of its sectors
// (see cell_disk.h).
//
// Layout (numbers little-endian):
//
//   +0    8  "HXCPICFE" (version 3: "HXCHFEV3")
//   +8    1  format revision
//   +9    1  tracks (cylinders)
//   +10   1  sides, 1 or 2
//   +11   1  track encoding (0: IBM PC MFM)
//   +12   2  bit rate, kbit/s
//   +14   2  rotation speed, rpm
//   +16   1  drive interface mode
//   +18   2  where the track list lies, in 512-byte blocks
//   then at the track list, for each track:
//         2  where its data lies, in 512-byte blocks
//         2  its length in bytes, both sides together
//
// A track's data is 512-byte blocks, the first 256 bytes of each the first
// side's, the other 256 the second side's; each byte's cells go from its
// low bit to its high bit. A single-density track is kept at twice its
// cell rate, each FM cell two.
//
// Version 3 mixes opcodes into the cells: a byte whose first four cells are
// all set (F0h to F4h, read first cell first) is padding (F0h), the index
// (F1h), a new bit rate (F2h and a byte), cells left out (F3h and a count
// from 0 to 7: the next byte's first cells are not the track's) or a byte
// of weak cells that read at random (F4h).

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as an HxC floppy emulator image (either signature).
bool is_hfe(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (a header that makes no sense, a
// track list past the end, no sector on the first track).
std::unique_ptr<Medium> open_hfe(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
