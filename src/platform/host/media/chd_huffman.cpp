#include "platform/host/media/chd_huffman.h"

#include <array>

namespace disklore::media {

namespace {

constexpr int kMaxLength = 32;
constexpr int kLengthBits = 5;  // the low bits of a lookup entry

}  // namespace

uint32_t BitReader::peek(int n) const {
  uint32_t v = 0;
  uint64_t at = at_;
  for (int left = n; left > 0;) {
    const uint64_t byte = at / 8;
    const int within = static_cast<int>(at % 8);
    const int take = std::min(left, 8 - within);
    const uint32_t b = byte < bytes_ ? data_[byte] : 0;
    v = (v << take) | ((b >> (8 - within - take)) & ((1u << take) - 1));
    at += static_cast<uint64_t>(take);
    left -= take;
  }
  return v;
}

uint32_t BitReader::read(int n) {
  const uint32_t v = peek(n);
  skip(n);
  return v;
}

HuffmanCode::HuffmanCode(int codes, int max_bits)
    : codes_(codes), max_bits_(max_bits), lengths_(static_cast<size_t>(codes), 0) {}

bool HuffmanCode::read_run_length(BitReader& bits) {
  const int w = max_bits_ >= 16 ? 5 : max_bits_ >= 8 ? 4 : 3;
  for (int at = 0; at < codes_;) {
    const uint32_t length = bits.read(w);
    if (length != 1) {
      lengths_[static_cast<size_t>(at++)] = static_cast<uint8_t>(length);
      continue;
    }
    const uint32_t repeated = bits.read(w);
    if (repeated == 1) {
      lengths_[static_cast<size_t>(at++)] = 1;
      continue;
    }
    for (uint32_t k = bits.read(w) + 3; k > 0; --k) {
      if (at == codes_) return false;  // a run past the last symbol
      lengths_[static_cast<size_t>(at++)] = static_cast<uint8_t>(repeated);
    }
  }
  return !bits.overrun() && assign();
}

bool HuffmanCode::read_coded(BitReader& bits) {
  HuffmanCode small(24, 6);
  small.lengths_[0] = static_cast<uint8_t>(bits.read(3));
  const uint32_t start = bits.read(3) + 1;
  uint32_t last = 0;
  for (uint32_t i = 1; i < 24; ++i) {
    if (i < start || last == 7) continue;
    last = bits.read(3);
    small.lengths_[i] = static_cast<uint8_t>(last == 7 ? 0 : last);
  }
  if (!small.assign()) return false;
  int run_bits = 0;
  for (uint32_t v = static_cast<uint32_t>(codes_ - 9); v != 0; v >>= 1) ++run_bits;
  uint8_t length = 0;
  int at = 0;
  while (at < codes_) {
    const int symbol = small.decode(bits);
    if (symbol < 0 || bits.overrun()) return false;
    if (symbol != 0) {
      length = static_cast<uint8_t>(symbol - 1);
      lengths_[static_cast<size_t>(at++)] = length;
      continue;
    }
    uint32_t copies = bits.read(3) + 2;
    if (copies == 9) copies += bits.read(run_bits);
    for (; copies > 0 && at < codes_; --copies) lengths_[static_cast<size_t>(at++)] = length;
  }
  return !bits.overrun() && assign();
}

bool HuffmanCode::assign() {
  std::array<uint32_t, kMaxLength + 1> start{};
  for (uint8_t n : lengths_) {
    if (n > max_bits_) return false;
    ++start[n];
  }
  uint32_t next = 0;
  for (int length = kMaxLength; length > 0; --length) {
    const uint32_t sum = next + start[static_cast<size_t>(length)];
    if (length != 1 && (sum & 1) != 0) return false;  // no prefix code
    start[static_cast<size_t>(length)] = next;
    next = sum >> 1;
  }
  lookup_.assign(size_t{1} << max_bits_, 0);
  for (int symbol = 0; symbol < codes_; ++symbol) {
    const int n = lengths_[static_cast<size_t>(symbol)];
    if (n == 0) continue;
    const uint32_t code = start[static_cast<size_t>(n)]++;
    const int shift = max_bits_ - n;
    const uint64_t first = uint64_t{code} << shift;
    const uint64_t end = uint64_t{code + 1} << shift;
    if (end > lookup_.size()) return false;
    for (uint64_t v = first; v < end; ++v)
      lookup_[static_cast<size_t>(v)] =
          (static_cast<uint32_t>(symbol) << kLengthBits) | static_cast<uint32_t>(n);
  }
  return true;
}

int HuffmanCode::decode(BitReader& bits) const {
  const uint32_t entry = lookup_[bits.peek(max_bits_)];
  const int n = static_cast<int>(entry & ((1u << kLengthBits) - 1));
  if (n == 0) return -1;
  bits.skip(n);
  return static_cast<int>(entry >> kLengthBits);
}

}  // namespace disklore::media
