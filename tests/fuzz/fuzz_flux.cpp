// Feeds arbitrary bytes to the MAME floppy image reader and to the flux
// phase-locked loop: whatever the header, track table and compressed
// tracks claim, opening the image and reading the whole disk it gives must
// stay inside the bytes, bounded, and end; the loop, given the bytes as
// intervals, makes no more cells than its span allows. The seed is the
// first track of a test diskette as a one-track image.

#include <vector>

#include "fuzz_medium.h"
#include "platform/byte_order.h"
#include "platform/host/media/flux_pll.h"
#include "platform/host/media/mfi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (auto disk = disklore::media::open_mfi(fuzz::medium_of(data, size), &why))
    fuzz::read_through(*disk);
  std::vector<uint32_t> intervals;
  for (size_t i = 0; i + 2 <= size; i += 2) intervals.push_back(disklore::get_le16(data + i));
  std::vector<uint8_t> cells;
  size_t count = 0;
  disklore::media::flux_to_cells(intervals, disklore::media::nominal_cell(intervals), 1e6, cells,
                                 count);
  return 0;
}
