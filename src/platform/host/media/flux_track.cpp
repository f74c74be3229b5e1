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
// Intervals the nominal cell is taken from: a revolution's or so.
constexpr size_t kCellSample = 8192;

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

namespace {

// The sectors of the first `n` intervals, each copy as met.
std::vector<TrackSector> decode_run(const std::vector<uint32_t>& intervals, size_t n, double cell) {
  n = std::min(n, intervals.size());
  const double total =
      std::accumulate(intervals.begin(), intervals.begin() + static_cast<long>(n), 0.0);
  const double span = std::min(total, kMostCells * cell * kSlowestClock);
  std::vector<uint8_t> cells;
  size_t count = 0;
  flux_to_cells(intervals.data(), n, cell, span, cells, count);
  return decode_ibm_track(cells.data(), count);
}

// Whether the sectors of a first part of the revolutions tell the track
// whole: each read good in one copy at least, and met in more than one
// revolution (a sector met once may have lost its ID field in another, and
// so may others). A copy cut by the part's end fails, and counts as met.
bool told_whole(const std::vector<TrackSector>& copies) {
  if (copies.empty()) return false;
  for (const TrackSector& s : copies) {
    long met = 0;
    bool good = false;
    for (const TrackSector& o : copies)
      if (o.id == s.id && o.size_code == s.size_code) {
        ++met;
        good = good || o.good;
      }
    if (met < 2 || !good) return false;
  }
  return true;
}

}  // namespace

std::vector<TrackSector> decode_flux(const std::vector<uint32_t>& intervals, double least_cell,
                                     int revolutions, uint32_t expected) {
  // The cell from the first revolutions' worth: the same drive, the same
  // clock.
  const std::vector<uint32_t> sample(
      intervals.begin(),
      intervals.begin() + static_cast<long>(std::min(intervals.size(), kCellSample)));
  const double cell = nominal_cell(sample);
  if (cell < least_cell || !(cell > 0)) return {};
  // Two revolutions first (and a little more, for a sector across the
  // index): most tracks read whole from them, and then the rest is not
  // decoded.
  const double each = static_cast<double>(intervals.size()) / std::max(revolutions, 1);
  if (revolutions > 1 && expected > 0) {
    std::vector<TrackSector> first =
        merge_copies(decode_run(intervals, static_cast<size_t>(each * 1.1), cell));
    const auto good =
        std::count_if(first.begin(), first.end(), [](const TrackSector& s) { return s.good; });
    if (static_cast<size_t>(good) == first.size() && good >= static_cast<long>(expected))
      return first;
  }
  if (revolutions > 2) {
    const auto part = static_cast<size_t>(each * 2.1);
    std::vector<TrackSector> first = decode_run(intervals, part, cell);
    if (told_whole(first)) return merge_copies(std::move(first));
  }
  return merge_copies(decode_run(intervals, intervals.size(), cell));
}

}  // namespace disklore::media
