// Feeds arbitrary bytes to the VDI reader as an image file: whatever its
// header and block map say, opening it and reading the disk must stay
// inside the bytes, end, and hold no more memory than the bytes are.

#include <string>

#include "fuzz_medium.h"
#include "platform/host/media/vdi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = fuzz::medium_of(data, size);
  (void)disklore::media::is_vdi(*file);
  std::string why;
  if (auto disk = disklore::media::open_vdi(std::move(file), &why))
    fuzz::read_disk(*disk, 256 << 10, 4096);
  return 0;
}
