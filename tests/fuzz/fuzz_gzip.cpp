// Feeds arbitrary bytes to the gzip reader as a compressed disk image: whatever
// its headers, sizes and deflate data say, opening it and reading the whole
// disk it gives must stay within the bounds and end. The seeds were made by
// gzip.

#include <string>
#include <utility>

#include "fuzz_medium.h"
#include "platform/host/media/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = fuzz::medium_of(data, size);
  (void)disklore::media::is_gzip(*file);
  std::string why;
  auto disk = disklore::media::open_gzip(std::move(file), &why, fuzz::small_limits());
  if (disk) fuzz::read_all_or_trap(*disk);
  return 0;
}
