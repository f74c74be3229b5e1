#pragma once
// The decoder of the LZSS + adaptive Huffman compression that diskette
// images of advanced compression hold after their header.
//
// The stream is a run of bits, most significant bit of each byte first,
// with no length in front: it ends with its last byte (the bits after the
// last symbol are zero padding, which may read as a stray symbol or two:
// the data's own end mark says where it ends). Each symbol is a Huffman code from a tree
// of 314 leaves that adapts after every symbol (every leaf starts with the
// count 1; a symbol's count is raised after it is decoded, the tree kept in
// order of counts; all counts are halved once the root's reaches 8000h):
//
//   symbol 0-255    the byte itself
//   symbol 256-313  a copy of (symbol - 253) bytes, 3 to 60, from the ring
//                   of the last 4096 bytes, then its 12-bit distance:
//                   the upper 6 bits as a fixed code of 3 to 8 bits (1
//                   code of 3 bits, 3 of 4, 8 of 5, 12 of 6, 24 of 7, 16
//                   of 8, in order), the lower 6 bits as they are; the copy
//                   starts (distance + 1) bytes back
//
// The ring starts filled with spaces, the first byte written at 4036.
//
// Reading stops at the end of the bytes given (a symbol cut off there is
// not part of the stream) or at `limit` bytes of output, whichever comes
// first: a hostile stream cannot make it run on or grow without end.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/host/media/medium.h"

namespace disklore::media {

class LzhufDecoder {
 public:
  // Decodes the bytes of `in` from `offset` to its end; `in` must outlive
  // the decoder.
  LzhufDecoder(Medium& in, uint64_t offset, uint64_t limit);

  // Up to `n` decoded bytes into `out`: fewer once the stream has ended.
  size_t read(uint8_t* out, size_t n);

  static constexpr int kRing = 4096;
  static constexpr int kLongest = 60;
  static constexpr int kLeaves = 256 - 2 + kLongest;  // 314
  static constexpr int kNodes = 2 * kLeaves - 1;      // 627
  static constexpr int kRoot = kNodes - 1;

 private:
  void refill();
  int bit();
  int decode_symbol();
  int decode_distance();
  void count(int symbol);
  void rebuild();
  void put(uint8_t* out, size_t* done, uint8_t b);

  Medium& in_;
  uint64_t in_pos_;
  uint64_t limit_;
  uint64_t produced_ = 0;
  std::array<uint8_t, 4096> in_buf_{};
  size_t in_len_ = 0;
  size_t in_at_ = 0;
  // The next bits of the stream, the first at bit 63, bit_count_ of them.
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  bool ended_ = false;  // the input ran out inside a symbol, or the limit was met

  std::array<uint8_t, kRing> ring_{};
  unsigned ring_at_ = kRing - kLongest;
  unsigned copy_from_ = 0;
  int copy_left_ = 0;

  // The tree: nodes in order of count; a node's son is its first child
  // (the second is son + 1), or kNodes + symbol for a leaf; parent[] holds
  // the parent of every node and, from kNodes on, the leaf of each symbol.
  std::array<uint32_t, kNodes + 1> freq_{};
  std::array<int, kNodes + kLeaves> parent_{};
  std::array<int, kNodes> son_{};
};

}  // namespace disklore::media
