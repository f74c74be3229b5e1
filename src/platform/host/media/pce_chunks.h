#pragma once
// The chunks of PCE's image files (raw track images .PRI, sector images
// .PSI): one after another from the file's start, each
//
//   +0    4  its name ("PRI ", "TRAK", "DATA", "END ", ...)
//   +4    4  n, the length of its data (big-endian)
//   +8    n  its data
//   +8+n  4  a CRC over the name, length and data (big-endian; CRC-32
//            with the polynomial 1EDC6F41h, from 0, the high bit first)

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

struct PceChunk {
  char name[4] = {};
  uint64_t data = 0;  // where its data lies
  uint32_t size = 0;  // the length of its data

  bool is(std::string_view n) const { return n == std::string_view(name, 4); }
};

// The chunk at `pos` into `chunk`, and `pos` moved past it; false when no
// whole chunk lies there (the file ends, or the chunk runs past its end).
bool next_pce_chunk(Medium& file, uint64_t& pos, PceChunk& chunk);

// Whether the CRC of `chunk` holds; reads the chunk whole, at most
// `most` bytes of data (a longer chunk fails).
bool pce_chunk_holds(Medium& file, const PceChunk& chunk, uint32_t most);

// The chunk's data into `out` (at most `most` bytes), its CRC checked.
bool read_pce_chunk(Medium& file, const PceChunk& chunk, uint32_t most, std::vector<uint8_t>& out);

}  // namespace disklore::media
