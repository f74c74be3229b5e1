#pragma once
// The raw deflate data of an archive member as a stream of its bytes, for
// a disk unpacked as it is read (stream_medium.h).

#include <cstdint>
#include <memory>

#include "platform/host/media/medium.h"
#include "platform/host/media/stream_medium.h"

namespace disklore::media {

// The `length` bytes of raw deflate data at `offset` of `file` (held to
// its end), inflated.
std::unique_ptr<ByteStream> make_deflate_stream(std::shared_ptr<Medium> file, uint64_t offset,
                                                uint64_t length);

}  // namespace disklore::media
