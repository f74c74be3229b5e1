#include "platform/sums.h"

namespace disklore {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

std::string hex_of(const uint8_t* p, size_t n) {
  std::string out(n * 2, '0');
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[p[i] >> 4];
    out[2 * i + 1] = kDigits[p[i] & 15];
  }
  return out;
}

// Each byte's value as a hex digit, or -1: a look-up without branches, for
// a checksums file holds 80 digits a line, and random digits mislead
// every guess a branch makes.
struct DigitValues {
  int8_t value[256];
  constexpr DigitValues() : value() {
    for (int c = 0; c < 256; ++c) {
      value[c] = -1;
      if (c >= '0' && c <= '9') value[c] = static_cast<int8_t>(c - '0');
      if (c >= 'a' && c <= 'f') value[c] = static_cast<int8_t>(c - 'a' + 10);
      if (c >= 'A' && c <= 'F') value[c] = static_cast<int8_t>(c - 'A' + 10);
    }
  }
};
constexpr DigitValues kDigitValues;

int digit_of(char c) {
  return kDigitValues.value[static_cast<uint8_t>(c)];
}

bool bytes_of(std::string_view hex, uint8_t* out, size_t n) {
  if (hex.size() != n * 2) return false;
  for (size_t i = 0; i < n; ++i) {
    const int hi = digit_of(hex[2 * i]), lo = digit_of(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return true;
}

}  // namespace

std::string sum_hex(const Sums& s, SumKind kind) {
  switch (kind) {
    case SumKind::kCrc32: {
      if (!s.has(Sums::kCrc32)) return {};
      const uint8_t be[4] = {static_cast<uint8_t>(s.crc32 >> 24),
                             static_cast<uint8_t>(s.crc32 >> 16),
                             static_cast<uint8_t>(s.crc32 >> 8), static_cast<uint8_t>(s.crc32)};
      return hex_of(be, 4);
    }
    case SumKind::kMd5:
      return s.has(Sums::kMd5) ? hex_of(s.md5.data(), s.md5.size()) : std::string();
    case SumKind::kSha1:
      return s.has(Sums::kSha1) ? hex_of(s.sha1.data(), s.sha1.size()) : std::string();
  }
  return {};
}

bool parse_sum_hex(std::string_view hex, SumKind kind, Sums* into) {
  switch (kind) {
    case SumKind::kCrc32: {
      uint8_t be[4];
      if (!bytes_of(hex, be, 4)) return false;
      into->crc32 = uint32_t{be[0]} << 24 | uint32_t{be[1]} << 16 | uint32_t{be[2]} << 8 | be[3];
      into->known |= Sums::kCrc32;
      return true;
    }
    case SumKind::kMd5: {
      std::array<uint8_t, 16> md5{};
      if (!bytes_of(hex, md5.data(), md5.size())) return false;
      into->md5 = md5;
      into->known |= Sums::kMd5;
      return true;
    }
    case SumKind::kSha1: {
      std::array<uint8_t, 20> sha1{};
      if (!bytes_of(hex, sha1.data(), sha1.size())) return false;
      into->sha1 = sha1;
      into->known |= Sums::kSha1;
      return true;
    }
  }
  return false;
}

std::string_view ImageSums::file_name() const {
  std::string_view n = name;
  const size_t colon = n.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == n.size()) return n;
  for (size_t i = colon + 1; i < n.size(); ++i)
    if (n[i] < '0' || n[i] > '9') return n;
  return n.substr(0, colon);
}

}  // namespace disklore
