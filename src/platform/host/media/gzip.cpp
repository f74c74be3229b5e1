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
  return inflated_image(inflate_medium(*file, 0, file->length(), Wrapper::kGzip, limits), kDamaged,
                        why);
}

}  // namespace disklore::media
