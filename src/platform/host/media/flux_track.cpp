#include "platform/host/media/flux_track.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

#include "platform/host/media/flux_pll.h"

namespace disklore::media {

namespace {

// Cells one track's flux is made into at most: twenty revolutions of a
// high-density track, far beyond what a dump keeps.
constexpr double kMostCells = 4'000'000;
constexpr double kSlowestClock = 0.85;  // of the nominal cell, as the loop allows

}  // namespace

std::vector<TrackSector> merge_copies(std::vector<TrackSector> sectors) {
  std::vector<TrackSector> out;
  for (TrackSector& s : sectors) {
    auto same = std::find_if(out.begin(), out.end(), [&](const TrackSector& o) {
      return o.id == s.id && o.size_code == s.size_code && o.cylinder == s.cylinder &&
             o.head == s.head;
    });
    if (same == out.end())
      out.push_back(std::move(s));
    else if (!same->good && s.good)
      *same = std::move(s);
  }
  return out;
}

std::vector<TrackSector> decode_flux(const std::vector<uint32_t>& intervals, double least_cell) {
  const double cell = nominal_cell(intervals);
  if (cell < least_cell || !(cell > 0)) return {};
  const double total = std::accumulate(intervals.begin(), intervals.end(), 0.0);
  const double span = std::min(total, kMostCells * cell * kSlowestClock);
  std::vector<uint8_t> cells;
  size_t count = 0;
  flux_to_cells(intervals, cell, span, cells, count);
  return merge_copies(decode_ibm_track(cells.data(), count));
}

}  // namespace disklore::media
