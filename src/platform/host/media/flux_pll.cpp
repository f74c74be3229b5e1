#include "platform/host/media/flux_pll.h"

#include <algorithm>
#include <cmath>

namespace disklore::media {

namespace {

constexpr size_t kLeastTransitions = 64;
constexpr double kPeriodBound = 0.15;  // of the nominal cell, either way
constexpr double kFrequencyGain = 0.05;
constexpr double kPhaseGain = 0.65;
constexpr double kLongestRun = 64;  // cells without a transition counted at once

}  // namespace

double nominal_cell(const std::vector<uint32_t>& intervals) {
  if (intervals.size() < kLeastTransitions) return 0;
  // The tenth shortest in a hundred: the two-cell intervals of gaps and
  // sync bytes, past a few short spikes of noise.
  std::vector<uint32_t> sorted(intervals);
  const auto at = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 10);
  std::nth_element(sorted.begin(), at, sorted.end());
  return *at / 2.0;
}

void flux_to_cells(const std::vector<uint32_t>& intervals, double cell, double span,
                   std::vector<uint8_t>& cells, size_t& count) {
  flux_to_cells(intervals.data(), intervals.size(), cell, span, cells, count);
}

void flux_to_cells(const uint32_t* intervals, size_t n_intervals, double cell, double span,
                   std::vector<uint8_t>& cells, size_t& cell_count) {
  cells.clear();
  cell_count = 0;
  if (!(cell > 0) || !(span > 0)) return;
  size_t count = 0;  // kept apart from the caller's until the end: no store a transition
  const double lo = cell * (1 - kPeriodBound);
  const double hi = cell * (1 + kPeriodBound);
  const auto most = static_cast<size_t>(span / lo) + 1;
  cells.reserve(most / 8 + 1);
  // The frequency gain over each run length the clock follows, so that the
  // loop divides once a transition.
  double gain[static_cast<int>(kLongestRun) + 1];
  for (int k = 1; k <= static_cast<int>(kLongestRun); ++k) gain[k] = kFrequencyGain / k;
  double period = cell;
  double reciprocal = 1 / cell;
  double phase = 0;  // time since the clock's last cell, before this interval
  double elapsed = 0;
  for (size_t k = 0; k < n_intervals; ++k) {
    const uint32_t interval = intervals[k];
    elapsed += interval;
    if (elapsed > span) break;
    const double t = phase + interval;
    // The cells the interval spans, by the period of one transition
    // before (it moves a few hundredths at most from one to the next), so
    // that the division lies outside the loop's chain from one transition
    // to the next; t and the period are positive: rounding half up is
    // rounding to nearest.
    const double n = std::max(1.0, std::floor(t * reciprocal + 0.5));
    reciprocal = 1 / period;
    const double error = t - n * period;
    // A long run without transitions (a gap, an unformatted stretch) gives
    // its zeros but moves the clock no more than a short one.
    if (n <= kLongestRun) period = std::clamp(period + gain[static_cast<int>(n)] * error, lo, hi);
    phase = error * (1 - kPhaseGain);
    // The zeros before the transition, then the transition's cell.
    const size_t zeros = std::min(static_cast<size_t>(n - 1), most - count);
    count += zeros;
    if (count >= most) {
      cells.resize((count + 7) / 8, 0);
      break;
    }
    if (cells.size() <= count / 8) cells.resize(count / 8 + 1, 0);
    cells[count / 8] = static_cast<uint8_t>(cells[count / 8] | 0x80u >> (count % 8));
    ++count;
  }
  cell_count = count;
}

}  // namespace disklore::media
