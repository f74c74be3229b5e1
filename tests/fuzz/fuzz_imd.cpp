// Feeds arbitrary bytes to the ImageDisk reader: whatever its track records,
// sector maps and record types claim, opening the archive and reading the
// whole disk it gives must stay inside the bytes, bounded, and end. The
// seed is a diskette archived by dsktrans.

#include "fuzz_medium.h"
#include "platform/host/media/imd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto disk = disklore::media::open_imd(fuzz::medium_of(data, size), &why);
  if (disk) fuzz::read_through(*disk);
  return 0;
}
