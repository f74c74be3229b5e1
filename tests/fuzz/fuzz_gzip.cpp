// Feeds arbitrary bytes to the gzip reader as a compressed disk image: whatever
// its headers, sizes and deflate data say, opening it and reading the whole
// disk it gives must stay within the bounds and end. The seeds were made by
// gzip.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host/media/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace disklore::media;
  auto file = make_memory_medium(std::string(reinterpret_cast<const char*>(data), size));
  (void)is_gzip(*file);
  // Small bounds, so that the scratch file and the refusals are reached.
  InflateLimits limits;
  limits.max_output = 8u << 20;
  limits.memory_max = 1u << 20;
  limits.min_free = 0;
  std::string why;
  auto disk = open_gzip(std::move(file), &why, limits);
  if (!disk) return 0;
  std::vector<char> buf(65536);
  for (uint64_t at = 0; at < disk->length(); at += buf.size()) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), disk->length() - at));
    if (!disk->read(at, buf.data(), n)) __builtin_trap();
  }
  return 0;
}
