// Feeds arbitrary bytes to the bit-cell track image readers (HxC floppy
// emulator, HxC MFM, 86Box surface, PCE raw track and TransCopy images),
// to the PCE sector image reader and to the IBM PC track decoder (MFM,
// FM, FM at twice its rate):
// whatever the headers, track lists, chunks and cells claim, opening the
// image and reading the whole disk it gives must stay inside the bytes,
// bounded, and end. The seeds are the first track of a test diskette in
// each form (the sector image whole: it is small).

#include "fuzz_medium.h"
#include "platform/host/media/hfe.h"
#include "platform/host/media/hxc_mfm.h"
#include "platform/host/media/ibm_track.h"
#include "platform/host/media/pri.h"
#include "platform/host/media/psi.h"
#include "platform/host/media/surface86.h"
#include "platform/host/media/transcopy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Opener = std::unique_ptr<disklore::media::Medium> (*)(
      std::unique_ptr<disklore::media::Medium>, std::string*);
  static constexpr Opener kOpeners[] = {
      disklore::media::open_hfe, disklore::media::open_hxc_mfm, disklore::media::open_86f,
      disklore::media::open_pri, disklore::media::open_psi,     disklore::media::open_transcopy,
  };
  std::string why;
  for (const Opener open : kOpeners)
    if (auto disk = open(fuzz::medium_of(data, size), &why)) fuzz::read_through(*disk);
  (void)disklore::media::decode_ibm_track(data, size * 8);
  return 0;
}
