// Feeds arbitrary bytes to the SuperCard Pro image reader: whatever the
// header, the track offsets and each track's revolutions claim (255 of
// them, lengths of gigabytes, offsets past the end), opening the image and
// reading the whole disk it gives must stay inside the bytes, bounded, and
// end. The seed is a one-track image of two revolutions, from the first
// track of a real capture.

#include "fuzz_medium.h"
#include "platform/host/media/scp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (auto disk = disklore::media::open_scp(fuzz::medium_of(data, size), &why))
    fuzz::read_through(*disk);
  return 0;
}
