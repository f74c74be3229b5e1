#include "platform/host/media/gzip.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/host/media/gzip_stream.h"
#include "platform/host/media/stream_medium.h"
#include "platform/host/media/temp_file.h"

namespace disklore::media {

namespace {

// Whether the scratch file system has room for `size` bytes and its free
// space beside them.
bool scratch_room(uint64_t size, uint64_t min_free) {
  const int fd = open_unnamed_temp_file();
  if (fd < 0) return false;
  struct statvfs fs;
  const bool ok = ::fstatvfs(fd, &fs) == 0 && uint64_t{fs.f_bavail} * fs.f_frsize >=
                                                  size + std::min(min_free, UINT64_MAX - size);
  ::close(fd);
  return ok;
}

// The image of a file of one member, unpacked as it is read; none when
// the file is not shown to hold one member alone, or its first bytes do
// not unpack, or it could not be kept: it is then unpacked whole.
std::unique_ptr<Medium> open_lazily(const std::shared_ptr<Medium>& file,
                                    const InflateLimits& limits) {
  const std::optional<uint64_t> length =
      one_member_length(*file, limits.max_ratio, limits.max_output);
  if (!length) return nullptr;
  if (*length > limits.memory_max && !scratch_room(*length, limits.min_free)) return nullptr;
  StreamLimits kept;
  kept.memory_max = std::min(limits.memory_max, kept.memory_max);
  kept.min_free = limits.min_free;
  auto disk = make_stream_medium(make_gzip_stream(file), *length, kept);
  uint8_t first[4096];
  const size_t n = static_cast<size_t>(std::min<uint64_t>(*length, sizeof first));
  if (disk->read(0, first, n)) return disk;
  // Damaged at once: the whole reading gives the reason, or the part
  // before the damage.
  return nullptr;
}

}  // namespace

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
  const std::shared_ptr<Medium> shared(std::move(file));
  if (auto disk = open_lazily(shared, limits)) return disk;
  // The last member's trailer ends with its length (mod 2^32): the whole
  // image's, for the usual file of one member.
  uint8_t tail[4] = {};
  const uint64_t length = shared->length();
  const uint64_t expected =
      length >= 18 && shared->read(length - 4, tail, sizeof tail)
          ? (uint32_t{tail[3]} << 24 | uint32_t{tail[2]} << 16 | uint32_t{tail[1]} << 8 | tail[0])
          : 0;
  return inflated_image(inflate_medium(*shared, 0, length, Wrapper::kGzip, limits, expected),
                        kDamaged, why);
}

}  // namespace disklore::media
