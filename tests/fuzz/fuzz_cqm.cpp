// Feeds arbitrary bytes to the CopyQM reader: whatever its header and data
// records claim, opening the image and reading the whole disk it gives must
// stay bounded and end. The seed is a diskette imaged by dsktrans.

#include "fuzz_medium.h"
#include "platform/host/media/cqm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto disk = disklore::media::open_cqm(fuzz::medium_of(data, size), &why);
  if (disk) fuzz::read_through(*disk);
  return 0;
}
