// Feeds arbitrary bytes to the qcow2 reader as a container file: whatever
// they hold, opening it and reading the disk it gives must stay inside the
// bytes and end, however large a disk they claim.

#include <string>
#include <utility>

#include "fuzz_medium.h"
#include "platform/host/media/qcow2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto file = fuzz::medium_of(data, size);
  (void)disklore::media::is_qcow2(*file);
  std::string why;
  // The first 4 MB in pieces that straddle grains and clusters, then a
  // few reads spread over the rest of the claimed disk.
  if (auto disk = disklore::media::open_qcow2(std::move(file), &why))
    fuzz::read_disk(*disk, 4u << 20, 4000);
  return 0;
}
