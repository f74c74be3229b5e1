#include "platform/host/media/kryoflux_stream.h"

#include <algorithm>
#include <limits>

#include "platform/byte_order.h"

namespace disklore::media {

namespace {

constexpr uint8_t kLastFlux2 = 0x07;
constexpr uint8_t kNop1 = 0x08;
constexpr uint8_t kNop3 = 0x0A;
constexpr uint8_t kOverflow = 0x0B;
constexpr uint8_t kFlux3 = 0x0C;
constexpr uint8_t kOutOfBand = 0x0D;
constexpr uint8_t kStreamInfo = 1;
constexpr uint8_t kIndex = 2;
constexpr uint8_t kStreamEnd = 3;
constexpr uint8_t kText = 4;
constexpr uint8_t kFileEnd = 0x0D;
constexpr uint32_t kOverflowStep = 0x10000;
constexpr size_t kOobHeader = 4;
constexpr size_t kMostText = 4096;
constexpr int kMostDigits = 3;
// Samples read of one stream at most: some fifty revolutions of a
// high-density track.
constexpr size_t kMostSamples = size_t{4} << 20;

bool ends_with_raw(std::string_view s) {
  if (s.size() < 4) return false;
  std::string_view tail = s.substr(s.size() - 4);
  const char want[] = ".raw";
  for (size_t i = 0; i < 4; ++i)
    if ((tail[i] | 0x20) != want[i]) return false;
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::vector<uint32_t> stream_intervals(const uint8_t* b, size_t n, int* indexes) {
  if (indexes) *indexes = 0;
  // At most a sample a byte, and no more than a track's flux holds:
  // written in place, cut to length at the end.
  std::vector<uint32_t> out(std::min(n, kMostSamples));
  size_t made = 0;
  uint64_t carry = 0;
  auto put = [&](uint64_t v) {
    out[made++] =
        static_cast<uint32_t>(std::min<uint64_t>(carry + v, std::numeric_limits<uint32_t>::max()));
    carry = 0;
  };
  size_t i = 0;
  while (i < n) {
    const uint8_t h = b[i];
    if (made == out.size()) break;
    if (h > kOutOfBand) {  // the most of a stream: a sample of one byte
      put(h);
      ++i;
    } else if (h <= kLastFlux2) {
      if (n - i < 2) break;
      put(uint64_t{h} << 8 | b[i + 1]);
      i += 2;
    } else if (h >= kNop1 && h <= kNop3) {
      i += size_t{h} - kNop1 + 1;
    } else if (h == kOverflow) {
      carry = std::min<uint64_t>(carry + kOverflowStep, std::numeric_limits<uint32_t>::max());
      ++i;
    } else if (h == kFlux3) {
      if (n - i < 3) break;
      put(uint64_t{b[i + 1]} << 8 | b[i + 2]);
      i += 3;
    } else {  // a block out of band
      if (n - i < 2 || b[i + 1] == kFileEnd || n - i < kOobHeader) break;
      if (b[i + 1] == kIndex && indexes) ++*indexes;
      i += kOobHeader + get_le16(b + i + 2);
    }
  }
  out.resize(made);
  return out;
}

bool begins_as_stream(const uint8_t* head, size_t n) {
  if (n < kOobHeader || head[0] != kOutOfBand) return false;
  const uint8_t type = head[1];
  const size_t size = get_le16(head + 2);
  switch (type) {
    case kStreamInfo:
    case kStreamEnd:
      return size == 8;
    case kIndex:
      return size == 12;
    case kText: {
      if (size == 0 || size > kMostText) return false;
      const size_t seen = std::min(n - kOobHeader, size);
      for (size_t k = 0; k < seen; ++k) {
        const uint8_t c = head[kOobHeader + k];
        if (c != 0 && (c < 0x20 || c > 0x7E)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

std::optional<StreamName> stream_name(std::string_view base) {
  if (!ends_with_raw(base)) return std::nullopt;
  std::string_view s = base.substr(0, base.size() - 4);
  if (s.size() < 3 || s[s.size() - 2] != '.' || (s.back() != '0' && s.back() != '1'))
    return std::nullopt;
  StreamName out;
  out.head = static_cast<uint32_t>(s.back() - '0');
  s.remove_suffix(2);
  int digits = 0;
  while (digits < static_cast<int>(s.size()) && is_digit(s[s.size() - 1 - digits])) ++digits;
  if (digits == 0 || digits > kMostDigits) return std::nullopt;
  for (size_t k = s.size() - digits; k < s.size(); ++k)
    out.cylinder = out.cylinder * 10 + static_cast<uint32_t>(s[k] - '0');
  out.prefix = std::string(s.substr(0, s.size() - digits));
  return out;
}

}  // namespace disklore::media
