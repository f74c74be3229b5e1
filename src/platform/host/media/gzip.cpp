#include "platform/host/media/gzip.h"

#include <cstdint>
#include <utility>

namespace disklore::media {

bool is_gzip(Medium& file) {
  uint8_t head[3];
  return file.read(0, head, sizeof head) && head[0] == 0x1F && head[1] == 0x8B && head[2] == 0x08;
}

std::unique_ptr<Medium> open_gzip(std::unique_ptr<Medium> file, std::string* why) {
  return open_gzip(std::move(file), why, InflateLimits{});
}

std::unique_ptr<Medium> open_gzip(std::unique_ptr<Medium> file, std::string* why,
                                  const InflateLimits& limits) {
  constexpr const char* kDamaged = "a damaged or cut gzip file";
  if (!file || !is_gzip(*file)) {
    if (why) *why = kDamaged;
    return nullptr;
  }
  // The last member's trailer ends with its length (mod 2^32): the whole
  // image's, for the usual file of one member.
  uint8_t tail[4] = {};
  const uint64_t length = file->length();
  const uint64_t expected =
      length >= 18 && file->read(length - 4, tail, sizeof tail)
          ? (uint32_t{tail[3]} << 24 | uint32_t{tail[2]} << 16 | uint32_t{tail[1]} << 8 | tail[0])
          : 0;
  return inflated_image(inflate_medium(*file, 0, length, Wrapper::kGzip, limits, expected),
                        kDamaged, why);
}

}  // namespace disklore::media
