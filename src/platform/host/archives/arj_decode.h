#pragma once
// ARJ's own compression, decoded. The data is a stream of bits, each
// value most significant bit first.
//
// Methods 1, 2 and 3 (they differ only in how hard the packer looked for
// matches) are one format: blocks, each
//   16 bits  the number of codes in the block
//   the code lengths of the lengths (19 of them, 5 bits for how many are
//     given; 0: one code, of no bits, given in 5 more bits), each in 3
//     bits, 7 meaning 7 plus the count of 1 bits that follow it up to a
//     0; after the third, 2 bits of zero lengths to skip
//   the lengths of the 510 character codes (9 bits for how many are
//     given; 0: one code, given in 9 more bits), each coded by the code
//     above: 0 one zero length, 1 then 4 bits 3 to 18 zero lengths, 2 then
//     9 bits 20 to 531 zero lengths, n > 2 a length of n - 2
//   the code lengths of the positions (17 of them, as the first table but
//     with no zero lengths to skip)
//   then the codes: a character code below 256 is that byte; n above is
//   a match of n - 253 bytes (3 to 256) at the position that follows: a
//   code p, 0 for 0, else 2^(p-1) plus the p - 1 bits after it, that many
//   bytes further back than the last byte made.
// Each table is a canonical prefix code of at most 16 bits: its codes in
// order of their lengths, and of their symbols within a length.
//
// Method 4 needs no tables: a length is a run of up to 7 1 bits (w of
// them, ended by a 0 unless there are 7) and w bits more, giving
// 2^w - 1 + those bits; 0 is a byte, in the 8 bits that follow; n a match
// of n + 2 bytes, its position w' 1 bits from 9 (up to 13, ended by a 0
// below 13) and w' bits more: 2^w' - 512 plus those bits, bytes further
// back than the last byte made.
//
// A match reaches back at most 26,624 bytes in the packer's window.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::archives {

// Up to `limit` bytes of the `size` bytes that ARJ's `method` (1 to 4)
// packed into the `packed` bytes at `offset` in `file`; none for another
// method or for damaged data (a table that is no prefix code, a match
// before the start, more bits wanted than were packed, or, when all
// `size` bytes are made, a CRC-32 that does not hold). The work is bounded
// by the bytes made and the bytes packed, whatever the data says.
std::optional<std::string> arj_decode(int method, media::Medium& file, uint64_t offset,
                                      uint64_t packed, uint64_t size, uint32_t crc, uint64_t limit);

}  // namespace disklore::archives
