// Feeds arbitrary bytes to the .TD0 reader as an image file: whatever they
// hold, opening the image and reading the whole disk inside it must stay
// within bounds and end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_medium.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/td0.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace disklore::media;
  auto file = fuzz::medium_of(data, size);
  (void)is_td0(*file);
  std::string why;
  auto disk = open_td0(std::move(file), &why);
  if (!disk) return 0;
  // Reads of a sector and of a track's worth, the last one over the end.
  std::vector<uint8_t> buf(9216);
  for (uint64_t at = 0; at < disk->length(); at += buf.size()) {
    (void)disk->read(at, buf.data(), buf.size());
    (void)disk->read(at, buf.data(), 512);
  }
  return 0;
}
