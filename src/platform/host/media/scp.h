#pragma once
// SuperCard Pro flux images (.SCP): the flux of every track of a diskette
// over several revolutions, presented as the raw image of its sectors (see
// cell_disk.h, flux_track.h).
//
// Layout (numbers little-endian unless said):
//
//   +0    3  "SCP"
//   +3    1  version, +4 1 disk type
//   +5    1  revolutions kept of each track
//   +6    1  first track, +7 1 last track
//   +8    1  flags
//   +9    1  bits of a flux time (0: 16)
//   +10   1  sides (0: both, 1: the first, 2: the second)
//   +11   1  the tick: (this + 1) × 25 ns
//   +12   4  checksum
//   +16      168 track offsets (0: none), each to a track header:
//     +0  3  "TRK", +3 1 the track's number (cylinder × 2 + side)
//     +4     for each revolution: its duration in ticks, its number of
//            flux times, where they lie (from the track header)
//
// A flux time is 16 bits, big-endian, the ticks since the transition
// before; 0 adds 65536 ticks to the next.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a SuperCard Pro image (its "SCP" signature and
// 16-bit flux times).
bool is_scp(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all.
std::unique_ptr<Medium> open_scp(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
