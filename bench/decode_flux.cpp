// Decodes every track of a diskette dump (a KryoFlux ZIP or folder, any
// bit-cell or flux image) by reading its whole raw image through the media
// table, and writes that image to standard output, as `unzip -p` writes a
// ZIP's members.
// Usage: decode_flux PATH
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/host/media/disk_opener.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_flux PATH\n");
    return 2;
  }
  disklore::media::DiskOpener opener(argv[1]);
  const std::shared_ptr<disklore::media::Medium> disk = opener.open();
  if (!disk) {
    std::fprintf(stderr, "decode_flux: %s\n", opener.why().c_str());
    return 1;
  }
  std::vector<char> sector(512);
  int bad = 0;
  for (uint64_t at = 0; at + sector.size() <= disk->length(); at += sector.size()) {
    if (!disk->read(at, sector.data(), sector.size())) {
      ++bad;
      continue;
    }
    if (write(1, sector.data(), sector.size()) != static_cast<ssize_t>(sector.size())) return 1;
  }
  if (bad) std::fprintf(stderr, "decode_flux: %d sectors unreadable\n", bad);
  return bad ? 1 : 0;
}
