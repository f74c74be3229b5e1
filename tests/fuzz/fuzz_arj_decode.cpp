// Feeds arbitrary bytes to ARJ's decoders as a member's packed data: the
// first byte picks the method (1 to 4), the next four the size it claims.
// Whatever the data says, no more than the bound is made and the work
// ends. The seeds are members packed by arj with each method.

#include <cstdint>
#include <string>

#include "platform/host/archives/arj_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int method = 1 + data[0] % 4;
  const uint32_t claimed = uint32_t{data[1]} | uint32_t{data[2]} << 8 | uint32_t{data[3]} << 16 |
                           uint32_t{data[4]} << 24;
  auto file = disklore::media::make_memory_medium(
      std::string(reinterpret_cast<const char*>(data + 5), size - 5));
  constexpr uint64_t kBound = 1 << 18;
  const std::optional<std::string> out =
      disklore::archives::arj_decode(method, *file, 0, size - 5, claimed, 0, kBound);
  if (out && out->size() > kBound) __builtin_trap();
  return 0;
}
