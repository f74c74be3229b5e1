#pragma once
// HxC MFM track images (.MFM): the bit cells of every track of a
// diskette, presented as the raw image of its sectors (see cell_disk.h).
//
// Layout (numbers little-endian):
//
//   +0    7  "HXCMFM" and a zero byte
//   +7    2  tracks (cylinders)
//   +9    1  sides, 1 or 2
//   +10   2  rotation speed, rpm
//   +12   2  bit rate, kbit/s
//   +14   1  drive interface
//   +15   4  where the track list lies
//   then at the track list, for each track and side:
//         2  cylinder
//         1  side
//         4  the track's length in bytes
//         4  where its bytes lie
//
// A track's bytes hold its cells from each byte's high bit to its low bit.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as an HxC MFM track image (its "HXCMFM" signature).
bool is_hxc_mfm(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (a header that makes no sense, a
// track list past the end, no sector on the first track).
std::unique_ptr<Medium> open_hxc_mfm(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
