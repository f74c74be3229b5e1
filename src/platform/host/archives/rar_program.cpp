#include "platform/host/archives/rar_program.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/archives/header_read.h"

namespace disklore::archives {

namespace {

constexpr char kMarker[] = "Rar!\x1A\x07";
constexpr size_t kMarkerBytes = 6;
constexpr size_t kChunk = size_t{64} << 10;
// The most bytes of a main header looked at.
constexpr size_t kMainBytes = 256;

uint32_t crc_of(const uint8_t* p, size_t n) {
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), p, static_cast<uInt>(n)));
}

// A variable-length number of RAR 5 at `*at` in `h`, moving `*at` past it.
std::optional<uint64_t> vint(const std::vector<uint8_t>& h, size_t* at) {
  uint64_t v = 0;
  for (int shift = 0; *at < h.size() && shift < 64; shift += 7) {
    const uint8_t b = h[(*at)++];
    v |= uint64_t{b & 0x7Fu} << shift;
    if (!(b & 0x80)) return v;
  }
  return std::nullopt;
}

// Whether a sound main header follows the marker at `at`.
bool sound_archive_at(media::Medium& file, uint64_t at) {
  std::vector<uint8_t> h;
  const uint64_t left = file.length() - at;
  if (!read_at(file, at, h, static_cast<size_t>(std::min<uint64_t>(left, kMainBytes + 8))) ||
      h.size() < kMarkerBytes + 2)
    return false;
  if (h[6] == 0x00) {  // RAR 1.5 to 4
    const size_t from = 7;
    if (h.size() < from + 13 || h[from + 2] != 0x73) return false;
    const size_t size = get_le16(&h[from + 5]);
    if (size < 13 || size > h.size() - from) return false;
    return (crc_of(&h[from + 2], size - 2) & 0xFFFF) == get_le16(&h[from]);
  }
  if (h[6] != 0x01 || h[7] != 0x00) return false;  // RAR 5
  size_t p = 12;
  const std::optional<uint64_t> size = vint(h, &p);
  const size_t size_from = 12;
  if (!size || *size == 0 || *size > h.size() - p) return false;
  size_t t = p;
  const std::optional<uint64_t> type = vint(h, &t);
  if (!type || *type != 1 || h.size() < 12) return false;
  return crc_of(&h[size_from], p - size_from + static_cast<size_t>(*size)) == get_le32(&h[8]);
}

}  // namespace

std::optional<uint64_t> rar_behind_program(media::Medium& file) {
  std::vector<uint8_t> chunk;
  if (!read_at(file, 0, chunk, 2) || chunk[0] != 'M' || chunk[1] != 'Z') return std::nullopt;
  // Read a chunk at a time, each overlapping the last by a marker's bytes
  // less one, so that a marker across two chunks is seen.
  for (uint64_t from = 2; from < file.length();) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, file.length() - from));
    if (!read_at(file, from, chunk, n)) return std::nullopt;
    for (size_t i = 0; i + kMarkerBytes <= n; ++i) {
      const void* hit = std::memchr(&chunk[i], 'R', n - i - kMarkerBytes + 1);
      if (!hit) break;
      i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - chunk.data());
      if (std::memcmp(&chunk[i], kMarker, kMarkerBytes) == 0 && sound_archive_at(file, from + i))
        return from + i;
    }
    if (n < kChunk) break;
    from += n - (kMarkerBytes - 1);
  }
  return std::nullopt;
}

std::unique_ptr<media::Medium> rar_view(media::Medium& file) {
  const std::optional<uint64_t> at = rar_behind_program(file);
  if (!at) return nullptr;
  // The slice borrows `file`, which outlives it.
  std::shared_ptr<media::Medium> whole(&file, [](media::Medium*) {});
  return media::make_slice(std::move(whole), *at, file.length() - *at);
}

}  // namespace disklore::archives
