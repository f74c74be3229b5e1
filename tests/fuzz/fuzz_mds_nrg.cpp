// Feeds arbitrary bytes to the readers of Alcohol descriptors and Nero
// images: as a descriptor (its sessions and tracks parsed within its
// bytes; with no folder it opens no file), as a chain of Nero chunks, and
// as a whole Nero image whose data track's reads stay inside the bytes.

#include <string>
#include <string_view>

#include "fuzz_medium.h"
#include "platform/host/media/mds.h"
#include "platform/host/media/nrg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace media = disklore::media;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (media::parse_mds(bytes).tracks.size() > 99) __builtin_trap();
  if (media::parse_nrg(bytes).tracks.size() > 99) __builtin_trap();
  std::string why;
  if (media::is_mds(*fuzz::medium_of(data, size)) &&
      media::open_mds(fuzz::medium_of(data, size), nullptr, &why))
    __builtin_trap();  // a descriptor with no folder opens nothing
  auto file = fuzz::medium_of(data, size);
  if (media::is_nrg(*file))
    if (auto disk = media::open_nrg(std::move(file), &why)) fuzz::read_disk(*disk, 64 << 10, 2048);
  return 0;
}
