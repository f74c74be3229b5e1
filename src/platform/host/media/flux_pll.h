#pragma once
// Flux transitions turned into bit cells by a phase-locked loop that
// follows the drive's speed.
//
// The times between transitions are measured against a cell clock: each
// interval becomes as many cells as fit, the last holding the transition.
// What the transition's time misses by moves the clock's phase part of the
// way towards it, and its period a little; the period stays within a bound
// of its nominal length, so that a gap or noise cannot pull the clock away.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disklore::media {

// The nominal cell length of a track whose intervals between transitions
// are `intervals` (in any unit of time): half the shortest interval that
// recurs, as MFM's shortest interval is two cells; 0 when too few
// transitions tell.
double nominal_cell(const std::vector<uint32_t>& intervals);

// The cells of the transitions `intervals` apart into `cells` (the first
// in the high bit of the first byte) and their number into `count`, with a
// clock whose nominal cell is `cell` long (in the intervals' unit). Time is
// followed up to `span` at most (a revolution, in the same unit); the
// cells made are bounded by `span` over the shortest period allowed.
void flux_to_cells(const std::vector<uint32_t>& intervals, double cell, double span,
                   std::vector<uint8_t>& cells, size_t& count);

// The same for the `n` intervals at `intervals`.
void flux_to_cells(const uint32_t* intervals, size_t n, double cell, double span,
                   std::vector<uint8_t>& cells, size_t& count);

}  // namespace disklore::media
