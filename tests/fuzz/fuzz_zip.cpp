// Feeds arbitrary bytes to the zip reader as a compressed disk image: whatever
// its headers, sizes and deflate data say, opening it and reading the whole
// disk it gives must stay within the bounds and end. The seeds were made by
// zip.

#include <string>
#include <utility>

#include "fuzz_medium.h"
#include "platform/host/media/zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = fuzz::medium_of(data, size);
  (void)disklore::media::is_zip(*file);
  std::string why;
  auto disk = disklore::media::open_zip(std::move(file), &why, fuzz::small_limits());
  if (disk) fuzz::read_all_or_trap(*disk);
  return 0;
}
