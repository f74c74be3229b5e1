#pragma once
// A disk inside a compressed stream (an xz file, a deflated ZIP member, a
// 7z member), unpacked only as far as it is read: a read past what was
// unpacked so far runs the stream on to the end of that read, and no
// further. What was unpacked is kept, in memory up to a bound and beyond
// it in an unnamed scratch file (temp_file.h) that never grows past the
// disk's own length, so that a read behind it is served from there. A
// stream that ends, or breaks, before the disk's length is a damaged disk:
// the reads past its end fail, as a bad sector's do. A stream whose
// checks fail at its end (a CRC) loses its last piece of bytes too, so
// that its disk is a damaged one (what came before had to be given as it
// came: the check is only at the end).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/host/media/medium.h"

namespace disklore::media {

// The bytes of a stream, in order.
class ByteStream {
 public:
  enum class Next {
    kMore,   // `n` bytes made, more may follow
    kEnd,    // the stream ended as it should, its checks holding
    kBroken  // damaged or cut, or its checks fail: the bytes of this call
             // are not kept, nor is anything after them
  };
  virtual ~ByteStream() = default;
  // Up to `n` next bytes into `out`, how many in `*made`.
  [[nodiscard]] virtual Next next(uint8_t* out, size_t n, size_t* made) = 0;
};

struct StreamLimits {
  // Above this the bytes unpacked go to an unnamed scratch file.
  uint64_t memory_max = uint64_t{32} << 20;
  // The free space a scratch file always leaves on its file system.
  uint64_t min_free = uint64_t{256} << 20;
};

// The disk of `length` bytes that `stream` unpacks to.
std::unique_ptr<Medium> make_stream_medium(std::unique_ptr<ByteStream> stream, uint64_t length,
                                           const StreamLimits& limits = {});

}  // namespace disklore::media
