#include "platform/host/archives/arj_decode.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

namespace disklore::archives {

namespace {

constexpr int kLongestCode = 16;
constexpr int kCharCodes = 510;      // 256 bytes, then match lengths 3 to 256
constexpr int kPositionCodes = 17;   // position bit counts 0 to 16
constexpr int kLengthCodes = 19;     // the code lengths of the character codes
constexpr int kMatchBase = 256 - 3;  // a character code less this is a length
constexpr size_t kPiece = size_t{16} << 10;

// The packed bits, most significant first, read from the file in pieces.
// Bits past the end read as 0 (the packer's last byte may end early), but
// using them is damage: `over()` says so.
class Bits {
 public:
  Bits(media::Medium& file, uint64_t offset, uint64_t packed)
      : file_(file), at_(offset), left_(packed), bits_(packed * 8) {}

  // The next `n` bits (n <= 16) without using them.
  uint32_t peek(int n) {
    while (have_ < n) {
      acc_ = acc_ << 8 | next_byte();
      have_ += 8;
    }
    return static_cast<uint32_t>(acc_ >> (have_ - n)) & ((1U << n) - 1);
  }
  void skip(int n) {
    have_ -= n;
    used_ += static_cast<uint64_t>(n);
  }
  uint32_t take(int n) {
    const uint32_t v = peek(n);
    skip(n);
    return v;
  }
  bool over() const { return used_ > bits_; }

 private:
  uint32_t next_byte() {
    if (pos_ == piece_.size()) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left_, kPiece));
      piece_.resize(n);
      pos_ = 0;
      if (n == 0 || !file_.read(at_, piece_.data(), n)) {
        piece_.clear();
        left_ = 0;
        return 0;
      }
      at_ += n;
      left_ -= n;
    }
    return piece_[pos_++];
  }

  media::Medium& file_;
  uint64_t at_, left_, bits_;
  uint64_t used_ = 0;
  std::vector<uint8_t> piece_;
  size_t pos_ = 0;
  uint64_t acc_ = 0;  // `have_` bits not yet used, the next one highest
  int have_ = 0;
};

// A canonical prefix code: the codes of `bits` bits or fewer found in one
// look-up, longer ones a bit at a time.
class Code {
 public:
  explicit Code(int table_bits) : table_bits_(table_bits), table_(size_t{1} << table_bits) {}

  // The code of these lengths; false when they make no complete prefix
  // code (all zero is allowed: no symbol can then be decoded).
  bool build(const uint8_t* lengths, int n) {
    std::array<uint32_t, kLongestCode + 1> first{};
    count_.fill(0);
    for (int s = 0; s < n; ++s) {
      if (lengths[s] > kLongestCode) return false;
      ++count_[lengths[s]];
    }
    count_[0] = 0;
    uint32_t space = 0;
    for (int len = 1; len <= kLongestCode; ++len) {
      first[len] = space;
      space += count_[len] << (kLongestCode - len);
    }
    if (space != 0 && space != (1U << kLongestCode)) return false;
    // The symbols by their lengths, each length's in their order: one pass,
    // each symbol put at its length's next place.
    std::array<uint32_t, kLongestCode + 1> place{};
    for (int len = 2; len <= kLongestCode; ++len) place[len] = place[len - 1] + count_[len - 1];
    sorted_.resize(place[kLongestCode] + count_[kLongestCode]);
    for (int s = 0; s < n; ++s)
      if (lengths[s] != 0) sorted_[place[lengths[s]]++] = static_cast<uint16_t>(s);
    std::fill(table_.begin(), table_.end(), kSlow);
    for (int s = 0; s < n; ++s) {
      const int len = lengths[s];
      if (len == 0 || len > table_bits_) continue;
      const uint32_t from = first[len] >> (kLongestCode - table_bits_);
      const uint32_t slots = 1U << (table_bits_ - len);
      for (uint32_t i = from; i < from + slots; ++i)
        table_[i] = static_cast<uint16_t>(s << 5 | len);
      first[len] += 1U << (kLongestCode - len);
    }
    return true;
  }

  // Every code is `symbol`, of no bits.
  void single(int symbol) {
    count_.fill(0);
    sorted_.clear();
    std::fill(table_.begin(), table_.end(), static_cast<uint16_t>(symbol << 5));
  }

  // The next symbol, or -1 when the bits are no code.
  int decode(Bits& in) const {
    const uint16_t t = table_[in.peek(table_bits_)];
    if (t != kSlow) {
      in.skip(t & 31);
      return t >> 5;
    }
    const uint32_t v = in.peek(kLongestCode);
    uint32_t code = 0, first = 0, index = 0;
    for (int len = 1; len <= kLongestCode; ++len) {
      code |= (v >> (kLongestCode - len)) & 1;
      if (code - first < count_[len]) {
        in.skip(len);
        return sorted_[index + code - first];
      }
      index += count_[len];
      first = (first + count_[len]) << 1;
      code <<= 1;
    }
    return -1;
  }

 private:
  static constexpr uint16_t kSlow = 0xFFFF;
  int table_bits_;
  std::vector<uint16_t> table_;  // symbol << 5 | length, or kSlow
  std::array<uint32_t, kLongestCode + 1> count_{};
  std::vector<uint16_t> sorted_;  // the symbols in their codes' order
};

// The tables of one block and the codes they give, for methods 1 to 3.
class Blocks {
 public:
  explicit Blocks(Bits& in) : in_(in) {}

  // The next character code, or -1 for damage.
  int next_char() {
    if (left_ == 0) {
      left_ = in_.take(16);
      if (left_ == 0) left_ = 65536;
      if (!read_lengths(kLengthCodes, 5, 3) || !read_char_lengths() ||
          !read_lengths(kPositionCodes, 5, -1))
        return -1;
    }
    --left_;
    return chars_.decode(in_);
  }

  // The distance back of a match, less one; -1 for damage.
  int64_t next_position() {
    const int p = small_.decode(in_);
    if (p <= 1) return p;
    return (int64_t{1} << (p - 1)) + in_.take(p - 1);
  }

 private:
  // The lengths of `n` codes into `small_` (`skip_after`: the number of
  // lengths after which 2 bits of zero lengths follow).
  bool read_lengths(int n, int count_bits, int skip_after) {
    const int given = static_cast<int>(in_.take(count_bits));
    if (given == 0) {
      const int only = static_cast<int>(in_.take(count_bits));
      if (only >= n) return false;
      small_.single(only);
      return true;
    }
    if (given > n) return false;
    std::array<uint8_t, kLengthCodes> len{};
    for (int i = 0; i < given;) {
      int c = static_cast<int>(in_.peek(3));
      if (c == 7) {
        const uint32_t rest = in_.peek(16);
        for (uint32_t mask = 1U << 12; mask != 0 && (rest & mask) != 0; mask >>= 1) ++c;
        if (c > kLongestCode) return false;
        in_.skip(c - 3);
      } else {
        in_.skip(3);
      }
      len[static_cast<size_t>(i++)] = static_cast<uint8_t>(c);
      if (i == skip_after) {
        const int zeros = static_cast<int>(in_.take(2));
        if (i + zeros > n) return false;
        i += zeros;
      }
    }
    return small_.build(len.data(), n);
  }

  bool read_char_lengths() {
    const int given = static_cast<int>(in_.take(9));
    if (given == 0) {
      const int only = static_cast<int>(in_.take(9));
      if (only >= kCharCodes) return false;
      chars_.single(only);
      return true;
    }
    if (given > kCharCodes) return false;
    std::array<uint8_t, kCharCodes> len{};
    for (int i = 0; i < given;) {
      const int c = small_.decode(in_);
      if (c < 0) return false;
      if (c > 2) {
        len[static_cast<size_t>(i++)] = static_cast<uint8_t>(c - 2);
        continue;
      }
      const int zeros = c == 0   ? 1
                        : c == 1 ? static_cast<int>(in_.take(4)) + 3
                                 : static_cast<int>(in_.take(9)) + 20;
      if (i + zeros > kCharCodes) return false;
      i += zeros;
    }
    return chars_.build(len.data(), kCharCodes);
  }

  Bits& in_;
  uint32_t left_ = 0;  // codes left in the block
  Code small_{8};      // the lengths' code, then the positions'
  Code chars_{12};
};

// A match of `length` bytes `back` + 1 bytes back, up to `want` bytes in
// all; false when it reaches before the start.
bool copy_match(std::string& out, int64_t back, int length, size_t want) {
  if (back < 0 || static_cast<uint64_t>(back) >= out.size()) return false;
  size_t from = out.size() - static_cast<size_t>(back) - 1;
  for (int k = 0; k < length && out.size() < want; ++k) out.push_back(out[from++]);
  return true;
}

bool decode_blocks(Bits& in, std::string& out, size_t want) {
  Blocks blocks(in);
  while (out.size() < want) {
    const int c = blocks.next_char();
    if (c < 0 || in.over()) return false;
    if (c < 256) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (!copy_match(out, blocks.next_position(), c - kMatchBase, want) || in.over()) return false;
  }
  return true;
}

// A run of up to `most` - `from` 1 bits after `from`, and as many bits
// more as the run ends at: the number method 4 codes lengths and
// positions with.
uint32_t run_number(Bits& in, int from, int most) {
  uint32_t plus = 0;
  int width = from;
  for (; width < most && in.take(1) != 0; ++width) plus += 1U << width;
  return width == 0 ? 0 : plus + in.take(width);
}

bool decode_method4(Bits& in, std::string& out, size_t want) {
  while (out.size() < want) {
    const uint32_t c = run_number(in, 0, 7);
    if (c == 0) {
      out.push_back(static_cast<char>(in.take(8)));
    } else {
      const uint32_t back = run_number(in, 9, 13);
      if (!copy_match(out, back, static_cast<int>(c) + 2, want)) return false;
    }
    if (in.over()) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> arj_decode(int method, media::Medium& file, uint64_t offset,
                                      uint64_t packed, uint64_t size, uint32_t crc,
                                      uint64_t limit) {
  if (method < 1 || method > 4) return std::nullopt;
  const auto want = static_cast<size_t>(std::min(limit, size));
  Bits in(file, offset, packed);
  std::string out;
  const bool sound = method == 4 ? decode_method4(in, out, want) : decode_blocks(in, out, want);
  if (!sound) return std::nullopt;
  if (out.size() == size &&
      crc32_z(0L, reinterpret_cast<const Bytef*>(out.data()), out.size()) != crc)
    return std::nullopt;
  return out;
}

}  // namespace disklore::archives
