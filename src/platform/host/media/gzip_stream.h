#pragma once
// A gzip file of one member as a stream of its image's bytes, for a disk
// unpacked only as far as it is read (stream_medium.h), and the proof that
// a file holds one member alone, found without unpacking it.

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/host/media/medium.h"
#include "platform/host/media/stream_medium.h"

namespace disklore::media {

// The bounds of the proof: how many places that could begin a second
// member are tried, and how many bytes all of their trials may unpack.
struct OneMemberLimits {
  uint64_t most_candidates = 64;
  uint64_t most_trial_bytes = uint64_t{4} << 20;
  // And how many compressed bytes they may read (deflate data of empty
  // blocks is read without making any).
  uint64_t most_trial_input = uint64_t{16} << 20;
};

// The length of the image in the gzip file `file` when it is sure to hold
// one member and no other: no place after the first header begins a
// whole member (the signature there, then a deflate stream that runs to a
// matching trailer), and the length its trailer gives (mod 2^32) can only
// be the image's one, deflate expanding at most `max_ratio` times and no
// image being larger than `max_output`. None when that cannot be shown
// within the bounds: the file is then unpacked whole, as joined members
// are.
std::optional<uint64_t> one_member_length(Medium& file, uint64_t max_ratio, uint64_t max_output,
                                          const OneMemberLimits& limits = {});

// The image of the one-member gzip file `file`: at the member's end, its
// trailer must hold (zlib checks its CRC-32 and length) and be the file's
// last eight bytes, or the stream is broken.
std::unique_ptr<ByteStream> make_gzip_stream(std::shared_ptr<Medium> file);

}  // namespace disklore::media
