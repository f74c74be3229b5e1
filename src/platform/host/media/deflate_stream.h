#pragma once
// The raw deflate data of an archive member as a stream of its bytes, for
// a disk unpacked as it is read (stream_medium.h).

#include <cstdint>
#include <memory>

#include "platform/host/media/medium.h"
#include "platform/host/media/stream_medium.h"

namespace disklore::media {

// The `length` bytes of raw deflate data at `offset` of `file` (held to
// its end), inflated; at its end, its CRC-32 must be `crc`.
std::unique_ptr<ByteStream> make_deflate_stream(std::shared_ptr<Medium> file, uint64_t offset,
                                                uint64_t length, uint32_t crc);

}  // namespace disklore::media
