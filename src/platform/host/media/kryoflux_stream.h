#pragma once
// KryoFlux stream files (trackNN.S.raw, one per track and side): the flux
// of a track as a flux reader sampled it, over several revolutions, with
// blocks out of band among the samples.
//
// A stream is a run of blocks, each known by its first byte:
//
//   00h-07h  a flux sample of two bytes: the first's low three bits, then
//            the second byte, high part first
//   08h      one byte of padding (09h: two bytes, 0Ah: three)
//   0Bh      the next sample is 10000h longer
//   0Ch      a flux sample of three bytes: 0Ch, then 16 bits, high first
//   0Dh      a block out of band: its type, a 16-bit little-endian size,
//            that many bytes (1: stream information, 2: an index mark, 3:
//            the stream's end, 4: text of the reader's settings; type 0Dh
//            ends the file, its size field meaning nothing)
//   0Eh-FFh  a flux sample of one byte, itself
//
// Each sample is the time since the transition before, in ticks of the
// reader's sample clock. Nothing here depends on the reader's text: the
// decoding takes the cell length from the flux itself.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disklore::media {

// The intervals between the flux transitions of the stream `bytes`, up to
// its end block or its last whole sample; a sample longer than 32 bits
// holds is held there; four million samples at most (some fifty
// revolutions of a high-density track). `indexes`, when given, gets the
// number of index marks met.
std::vector<uint32_t> stream_intervals(const uint8_t* bytes, size_t n, int* indexes = nullptr);

// Whether `head` (a stream file's first bytes, `n` of them) begins as a
// stream: with a block out of band of a known type whose size is that
// type's (a text block's printable).
bool begins_as_stream(const uint8_t* head, size_t n);

// What a stream file's name says: the part before its track number (for
// "track07.1.raw", "track"), the track and the side.
struct StreamName {
  std::string prefix;
  uint32_t cylinder = 0;
  uint32_t head = 0;
};

// The name `base` read as a stream file's ("<prefix>NN.S.raw", the track
// of one to three digits, the side 0 or 1, ".raw" in either case); none
// when it is not one.
std::optional<StreamName> stream_name(std::string_view base);

}  // namespace disklore::media
