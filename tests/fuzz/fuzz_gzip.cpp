// Feeds arbitrary bytes to the gzip reader as a compressed disk image: whatever
// its headers, sizes and deflate data say, opening it and reading the whole
// disk it gives must stay within the bounds and end. A disk decompressed
// whole must read in full; one of a single member, unpacked as it is read,
// takes its length from the trailer, so its reads past a damage fail. The
// seeds were made by gzip.

#include <string>
#include <utility>

#include "fuzz_medium.h"
#include "platform/host/media/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = fuzz::medium_of(data, size);
  (void)disklore::media::is_gzip(*file);
  std::string why;
  auto disk = disklore::media::open_gzip(std::move(file), &why, fuzz::small_limits());
  if (disk && disk->unpacks_as_read())
    fuzz::read_disk(*disk, uint64_t{8} << 20, 65536);
  else if (disk)
    fuzz::read_all_or_trap(*disk);
  return 0;
}
