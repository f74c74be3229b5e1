// Feeds arbitrary bytes to the bit-cell track image readers (HxC floppy
// emulator and HxC MFM images) and to the IBM PC MFM track decoder: whatever
// the headers, track lists and cells claim, opening the image and reading
// the whole disk it gives must stay inside the bytes, bounded, and end. The
// seeds are the first track of a test diskette in each form.

#include "fuzz_medium.h"
#include "platform/host/media/hfe.h"
#include "platform/host/media/hxc_mfm.h"
#include "platform/host/media/ibm_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (auto disk = disklore::media::open_hfe(fuzz::medium_of(data, size), &why))
    fuzz::read_through(*disk);
  if (auto disk = disklore::media::open_hxc_mfm(fuzz::medium_of(data, size), &why))
    fuzz::read_through(*disk);
  (void)disklore::media::decode_mfm_track(data, size * 8);
  return 0;
}
