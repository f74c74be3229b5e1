#pragma once
// 86Box surface images (.86F): the bit cells of every track of a
// diskette, presented as the raw image of its sectors (see cell_disk.h).
//
// Layout (numbers little-endian):
//
//   +0    4  "86BF"
//   +4    1  minor version
//   +5    1  major version (2)
//   +6    2  disk flags: bit 0 a surface map follows each track's cells,
//            bit 3 two sides, bit 7 each track names its cell count,
//            bit 11 the cells kept with their bytes swapped
//   +8    2048  where each track lies, 512 offsets (0: no track), the
//            sides of a cylinder one after another
//   then at each track:
//         2  track flags
//         4  its cell count (when the disk flags say so)
//         4  where the index hole lies, in cells
//         then the cells, each byte's first cell in its high bit
//
// A diskette of 40 cylinders dumped in an 80-track drive holds each
// cylinder twice, the second copy at the odd track; the image reads as the
// 40 it holds.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as an 86Box surface image (its "86BF" signature).
bool is_86f(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (a header cut short, no track, no
// sector on the first track).
std::unique_ptr<Medium> open_86f(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
