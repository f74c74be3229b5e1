#include "platform/host/media/lzhuf.h"

#include <algorithm>

namespace disklore::media {

namespace {

constexpr unsigned kRingMask = LzhufDecoder::kRing - 1;
constexpr uint32_t kMostCount = 0x8000;  // the root's count that halves every count
constexpr int kFirstCopy = 256;
constexpr int kShortestCopy = 3;

// The fixed code of a distance's upper 6 bits, looked up by the next 8
// bits of the stream: the upper bits and the code's length. Codes are given
// out in order, shortest first, so a code of n bits covers 2^(8-n) entries.
struct DistanceCodes {
  std::array<uint8_t, 256> upper{};
  std::array<uint8_t, 256> bits{};
};

constexpr DistanceCodes make_distance_codes() {
  constexpr int kCodesOfLength[] = {1, 3, 8, 12, 24, 16};  // 3 to 8 bits
  DistanceCodes t;
  int entry = 0;
  int upper = 0;
  for (int n = 0; n < 6; ++n) {
    const int length = 3 + n;
    for (int k = 0; k < kCodesOfLength[n]; ++k, ++upper) {
      for (int s = 0; s < 1 << (8 - length); ++s, ++entry) {
        t.upper[static_cast<size_t>(entry)] = static_cast<uint8_t>(upper);
        t.bits[static_cast<size_t>(entry)] = static_cast<uint8_t>(length);
      }
    }
  }
  return t;
}

constexpr DistanceCodes kDistanceCodes = make_distance_codes();

}  // namespace

LzhufDecoder::LzhufDecoder(Medium& in, uint64_t offset, uint64_t limit)
    : in_(in), in_pos_(offset), limit_(limit), ended_(limit == 0) {
  ring_.fill(' ');
  for (int i = 0; i < kLeaves; ++i) {
    freq_[i] = 1;
    son_[i] = i + kNodes;
    parent_[i + kNodes] = i;
  }
  for (int i = 0, j = kLeaves; j <= kRoot; i += 2, ++j) {
    freq_[j] = freq_[i] + freq_[i + 1];
    son_[j] = i;
    parent_[i] = parent_[i + 1] = j;
  }
  freq_[kNodes] = 0xFFFF;  // above every count: ends the search in count()
  parent_[kRoot] = 0;
}

// Tops the bits up to at least 57 while the input lasts.
void LzhufDecoder::refill() {
  while (bit_count_ <= 56) {
    if (in_at_ == in_len_) {
      const uint64_t total = in_.length();
      if (in_pos_ >= total) return;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(in_buf_.size(), total - in_pos_));
      if (!in_.read(in_pos_, in_buf_.data(), n)) return;
      in_pos_ += n;
      in_len_ = n;
      in_at_ = 0;
    }
    bits_ |= uint64_t{in_buf_[in_at_++]} << (56 - bit_count_);
    bit_count_ += 8;
  }
}

int LzhufDecoder::bit() {
  if (bit_count_ == 0) {
    refill();
    if (bit_count_ == 0) {
      ended_ = true;
      return 0;
    }
  }
  const int b = static_cast<int>(bits_ >> 63);
  bits_ <<= 1;
  --bit_count_;
  return b;
}

int LzhufDecoder::decode_symbol() {
  int c = son_[kRoot];
  while (c < kNodes) c = son_[c + bit()];
  c -= kNodes;
  count(c);
  return c;
}

int LzhufDecoder::decode_distance() {
  // Its 8 to 14 bits at once while the input holds them; bit by bit near
  // its end, where a distance may be cut off.
  if (bit_count_ < 14) refill();
  if (bit_count_ >= 14) {
    const auto i = static_cast<size_t>(bits_ >> 56);
    const int length = kDistanceCodes.bits[i] + 6;
    const auto code = static_cast<int>(bits_ >> (64 - length));
    bits_ <<= length;
    bit_count_ -= length;
    return kDistanceCodes.upper[i] << 6 | (code & 0x3F);
  }
  int i = 0;
  for (int k = 0; k < 8; ++k) i = i << 1 | bit();
  const int upper = kDistanceCodes.upper[static_cast<size_t>(i)];
  for (int extra = kDistanceCodes.bits[static_cast<size_t>(i)] - 2; extra > 0; --extra)
    i = i << 1 | bit();
  return upper << 6 | (i & 0x3F);
}

// Raises the count of `symbol`'s leaf and of every node above it; a node
// whose count passes the next one's changes places with the last node of
// the lower count, which keeps the nodes in order of count.
void LzhufDecoder::count(int symbol) {
  if (freq_[kRoot] == kMostCount) rebuild();
  int c = parent_[symbol + kNodes];
  do {
    const uint32_t k = ++freq_[c];
    int l = c + 1;
    if (k > freq_[l]) {
      while (k > freq_[++l]) {
      }
      --l;
      freq_[c] = freq_[l];
      freq_[l] = k;
      const int i = son_[c];
      parent_[i] = l;
      if (i < kNodes) parent_[i + 1] = l;
      const int j = son_[l];
      son_[l] = i;
      parent_[j] = c;
      if (j < kNodes) parent_[j + 1] = c;
      son_[c] = j;
      c = l;
    }
  } while ((c = parent_[c]) != 0);
}

// Halves every leaf's count and builds the tree anew from the leaves.
void LzhufDecoder::rebuild() {
  int j = 0;
  for (int i = 0; i < kNodes; ++i) {
    if (son_[i] >= kNodes) {
      freq_[j] = (freq_[i] + 1) / 2;
      son_[j] = son_[i];
      ++j;
    }
  }
  for (int i = 0, node = kLeaves; node < kNodes; i += 2, ++node) {
    const uint32_t f = freq_[i] + freq_[i + 1];
    int k = node - 1;
    while (f < freq_[k]) --k;
    ++k;
    for (int m = node; m > k; --m) {
      freq_[m] = freq_[m - 1];
      son_[m] = son_[m - 1];
    }
    freq_[k] = f;
    son_[k] = i;
  }
  for (int i = 0; i < kNodes; ++i) {
    const int k = son_[i];
    parent_[k] = i;
    if (k < kNodes) parent_[k + 1] = i;
  }
}

void LzhufDecoder::put(uint8_t* out, size_t* done, uint8_t b) {
  out[(*done)++] = b;
  ring_[ring_at_] = b;
  ring_at_ = (ring_at_ + 1) & kRingMask;
  if (++produced_ >= limit_) {
    ended_ = true;
    copy_left_ = 0;
  }
}

size_t LzhufDecoder::read(uint8_t* out, size_t n) {
  size_t done = 0;
  while (done < n) {
    if (copy_left_ > 0) {
      // As much of the copy as the read and the limit take, byte by byte
      // through the ring (a copy may overlap the bytes it makes).
      const auto k = static_cast<int>(
          std::min<uint64_t>({static_cast<uint64_t>(copy_left_), n - done, limit_ - produced_}));
      for (int i = 0; i < k; ++i) {
        const uint8_t b = ring_[copy_from_];
        copy_from_ = (copy_from_ + 1) & kRingMask;
        out[done++] = b;
        ring_[ring_at_] = b;
        ring_at_ = (ring_at_ + 1) & kRingMask;
      }
      copy_left_ -= k;
      produced_ += static_cast<uint64_t>(k);
      if (produced_ >= limit_) {
        ended_ = true;
        copy_left_ = 0;
      }
      continue;
    }
    if (ended_) break;
    const int c = decode_symbol();
    if (ended_) break;
    if (c < kFirstCopy) {
      put(out, &done, static_cast<uint8_t>(c));
      continue;
    }
    const int distance = decode_distance();
    if (ended_) break;
    copy_from_ = (ring_at_ - static_cast<unsigned>(distance) - 1) & kRingMask;
    copy_left_ = c - kFirstCopy + kShortestCopy;
  }
  return done;
}

}  // namespace disklore::media
