#pragma once
// The hunk map of a CHD image, version 5: where each hunk of the disk
// lies in the file and how it is kept.
//
// With no codec (the header's first codec 0), the map is 4 bytes a hunk,
// big-endian: the hunk's offset in the file in units of the hunk size; 0
// for a hunk never written (zeros). Otherwise the map is compressed, and
// begins with 16 bytes (big-endian):
//
//   00h  4  bytes of map data after these 16
//   04h  6  offset of the first hunk's data in the file
//   0Ah  2  CRC-16 of the map as decoded (below)
//   0Ch  1  bits of a compressed length
//   0Dh  1  bits of a hunk number (a copy of another hunk)
//   0Eh  1  bits of a unit number (a copy from the parent image)
//
// The map data is a bit stream (chd_huffman.h): a code of 16 symbols for
// the hunks' compression types (run-length form, 8 bits at most), then
// each hunk's type in that code, where types 7 and 8 give the last type
// to a run of hunks (3 + the next symbol of them, or 19 + 16 times the
// next symbol + the one after it), then for each hunk in turn:
//
//   0-3   compressed by codec 0-3: its length (length bits), its CRC-16
//   4     kept as it is: its CRC-16; it is the hunk size long
//   5     a copy of hunk n (n in hunk-number bits)
//   6     a copy of units from the parent (n in unit-number bits)
//   9/10  a copy of the hunk the last copy named (10: that one + 1)
//   11    a copy of the parent's units where this hunk lies
//   12/13 a copy of the parent's units the last named (13: a hunk's
//         worth of units on)
//
// Compressed and plain hunks lie one after the other from the first
// offset. The CRC-16 (CCITT: polynomial 1021h, from FFFFh) is taken over
// 12 bytes a hunk: its type (0-6), length (3 bytes), offset (6 bytes) and
// CRC-16 (2 bytes).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

enum class HunkKind : uint8_t {
  kCodec0 = 0,  // to kCodec0 + 3
  kPlain = 4,
  kSelf = 5,
  kParent = 6,
  kRaw = 14,    // a map without codecs: plain, with no CRC
  kZeros = 15,  // such a map's hunk never written
};

struct ChdHunk {
  HunkKind kind = HunkKind::kZeros;
  uint16_t crc = 0;
  uint32_t length = 0;
  uint64_t offset = 0;  // the file's byte, or for a copy the hunk or unit number
};

struct ChdMapLayout {
  uint64_t offset = 0;  // of the map in the file
  uint32_t hunks = 0;
  uint32_t hunk_bytes = 0;
  uint32_t unit_bytes = 0;
  bool compressed = false;
};

// The map of `file`; empty, with `why` set, when it is damaged or fails
// its CRC.
std::vector<ChdHunk> read_chd_map(Medium& file, const ChdMapLayout& layout, std::string* why);

// The CRC-16 of the CHD format (CCITT, from FFFFh) of `n` bytes, from `crc`.
uint16_t chd_crc16(const uint8_t* p, size_t n, uint16_t crc = 0xFFFF);

}  // namespace disklore::media
