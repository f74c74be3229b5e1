#pragma once
// A container's map read whole at opening (a block table, a grain
// directory, an L1 table): fixed-width numbers in one byte order, no more
// of them than the disk needs and the file holds, so that a map that claims
// more entries than the file has costs nothing and the blocks past the file
// simply fail to read.

#include <cstdint>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

enum class ByteOrder { kLittle, kBig };

// Reads at most `entries` numbers at `offset` of `file` into `map`: as
// many as the file holds from there (none from past its end). False, with
// `map` left as it was, when the file fails to read them.
[[nodiscard]] bool read_map_entries(Medium& file, uint64_t offset, uint64_t entries,
                                    ByteOrder order, std::vector<uint32_t>* map);
[[nodiscard]] bool read_map_entries(Medium& file, uint64_t offset, uint64_t entries,
                                    ByteOrder order, std::vector<uint64_t>* map);

}  // namespace disklore::media
