#pragma once
// HxC floppy emulator images (.HFE, version 1): the bit cells of
// every track of a diskette, presented as the raw image of its sectors
// (see cell_disk.h).
//
// Layout (numbers little-endian):
//
//   +0    8  "HXCPICFE"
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
// low bit to its high bit. (Version 3, "HXCHFEV3", mixes opcodes into the
// cells and is not read.)

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as an HxC floppy emulator image (its "HXCPICFE" signature).
bool is_hfe(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (a header that makes no sense, a
// track list past the end, no sector on the first track).
std::unique_ptr<Medium> open_hfe(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
