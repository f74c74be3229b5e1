// Feeds arbitrary bytes to the KryoFlux stream reader, as a stream file
// named alone and as a ZIP of stream files, and to the flux decoder: what
// ever the blocks out of band, the samples and their overflows claim,
// opening the dump and reading the whole disk it gives must stay inside
// the bytes, bounded, and end. The seed is the first track of a real
// capture, cut after two revolutions.

#include <vector>

#include "fuzz_medium.h"
#include "platform/host/media/flux_track.h"
#include "platform/host/media/kryoflux.h"
#include "platform/host/media/kryoflux_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  if (auto disk = disklore::media::open_kryoflux(fuzz::medium_of(data, size), nullptr, &why))
    fuzz::read_through(*disk);
  auto zip = fuzz::medium_of(data, size);
  if (disklore::media::is_kryoflux_zip(*zip))
    if (auto disk = disklore::media::open_kryoflux_zip(std::move(zip), &why))
      fuzz::read_through(*disk);
  int indexes = 0;
  const std::vector<uint32_t> flux = disklore::media::stream_intervals(data, size, &indexes);
  (void)disklore::media::decode_flux(flux, 6, indexes);
  return 0;
}
