#pragma once
// MAME floppy images (.MFI): the flux of every track of a diskette, one
// revolution each, presented as the raw image of its sectors (see
// cell_disk.h) through a phase-locked loop (see flux_pll.h).
//
// Layout (numbers little-endian, 32 bits):
//
//   +0    16  "MAMEFLOPPYIMAGE" (or the older "MESSFLOPPYIMAGE"), NUL
//   +16    4  cylinders; the top two bits the track resolution (0: whole
//             tracks, 1: half, 2: quarter tracks)
//   +20    4  heads
//   +24    4  form factor, +28 4 variant
//   +32       for each track (cylinder by cylinder, at its resolution,
//             each head in turn): its data's offset, compressed size,
//             uncompressed size, write splice
//
// A track's data is a zlib stream of 32-bit entries: a type in the top
// four bits, a time in the low 28, in units of a revolution's
// 200,000,000th. In the current form type 0 is a flux transition at the
// end of its time, the others (non-magnetic, damaged, end of a zone) hold
// none; in the older one types 0 and 1 are zones of the two magnetic
// levels, a transition between each. The times are the lengths of the
// cells; a track whose times only ever grow holds positions instead.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a MAME floppy image (either signature).
bool is_mfi(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (a header that makes no sense, a
// track table past the end, no sector on the first track).
std::unique_ptr<Medium> open_mfi(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
