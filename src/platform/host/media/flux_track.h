#pragma once
// A track kept as flux (the times between its transitions over one or more
// revolutions) decoded into its sectors: the transitions become bit cells
// through the phase-locked loop (flux_pll.h), the cells sectors as an IBM
// PC track (ibm_track.h).
//
// The revolutions are followed as one run, so that each sector is met once
// a revolution; a sector whose data CRC fails in one revolution is taken
// from another where it holds. Time and memory are bounded by the flux
// given and by a most of cells a track makes.

#include <cstdint>
#include <vector>

#include "platform/host/media/ibm_track.h"

namespace disklore::media {

// The sectors of the track whose transitions lie `intervals` apart (in any
// unit), each ID once in the order first met: the first copy whose CRC
// holds, else the first met (not good). `least_cell` is the shortest cell
// taken for a diskette's, in the same unit: flux that shows a shorter one
// is noise and holds no sector. `revolutions`, the number the flux spans
// (as its index marks or its header tell): with more than two, the first
// two are decoded alone, and the rest only when a sector of theirs fails
// or is met once; before them the first revolution alone, when it gives
// `expected` sectors (when not 0: the number a track holds), all good.
std::vector<TrackSector> decode_flux(const std::vector<uint32_t>& intervals, double least_cell,
                                     int revolutions = 1, uint32_t expected = 0);

// The sectors of several runs of one track, merged so: each ID once, the
// first good copy, else the first.
std::vector<TrackSector> merge_copies(std::vector<TrackSector> sectors);

}  // namespace disklore::media
