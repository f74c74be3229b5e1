#pragma once
// The bit reader and the static Huffman codes of CHD images: the code
// that packs a v5 map's compression types, and the `huff` codec's code of
// bytes.
//
// Bits are read from the most significant bit of each byte on; past the
// end they read as zeros and mark the reader as overrun. A code is given
// by the length of each symbol's code (0: unused); the codes are assigned
// canonically from the longest length down: the longest codes take the
// smallest values, and codes of one length follow their symbols' order.
// A set of lengths that is no complete prefix code is refused.
//
// The lengths come in one of two forms:
//   run-length   each length in `w` bits (w = 5 for codes of up to 16 bits
//                or more, 4 for 8 and more, 3 below); a length of 1 is
//                followed by w more bits: 1 again is a length of 1, any
//                other value L is L repeated (w bits) + 3 times
//   coded        a small code of 24 symbols first: its length for symbol
//                0 in 3 bits, the first symbol given (3 bits, + 1), then
//                3 bits for each symbol from there (7: none, and no more
//                given); then each length L of the big code as the small
//                code's symbol L + 1, or symbol 0 for a run: 3 bits + 2
//                copies of the last length, and at 9 copies as many more
//                as the next log2(codes - 9) bits say

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disklore::media {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t bytes) : data_(data), bytes_(bytes) {}

  // The next `n` bits (at most 32), the first one highest.
  uint32_t read(int n);
  // The next `n` bits (at most 32) without taking them.
  uint32_t peek(int n) const;
  void skip(int n) { at_ += static_cast<uint64_t>(n); }

  // Whether more bits were taken than there are.
  bool overrun() const { return at_ > uint64_t{bytes_} * 8; }
  // The bytes taken, the last one in part counting whole.
  size_t bytes_taken() const { return static_cast<size_t>((at_ + 7) / 8); }

 private:
  const uint8_t* data_;
  size_t bytes_;
  uint64_t at_ = 0;
};

class HuffmanCode {
 public:
  HuffmanCode(int codes, int max_bits);

  // Reads the lengths in the run-length form, or the coded form; false
  // when they are damaged or make no prefix code.
  [[nodiscard]] bool read_run_length(BitReader& bits);
  [[nodiscard]] bool read_coded(BitReader& bits);

  // The next symbol; -1 for bits that are no code.
  int decode(BitReader& bits) const;

 private:
  bool assign();

  int codes_;
  int max_bits_;
  std::vector<uint8_t> lengths_;
  // For each max_bits-bit value: the symbol it begins with (above 5
  // bits) and its code's length (the low 5 bits, 0: no code).
  std::vector<uint32_t> lookup_;
};

}  // namespace disklore::media
