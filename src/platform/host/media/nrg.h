#pragma once
// A Nero image (.nrg): the disc's sectors, then a chain of chunks, then a
// footer in the file's last bytes that points at the chain's start: "NERO"
// and a 32-bit offset (the old form), or "NER5" and a 64-bit one (the new
// form). Every number is big-endian. Each chunk is four letters, a 32-bit
// length and that many bytes; the chain ends with "END!":
//
//   CUES/CUEX   the cue points (not needed: the track chunks say where)
//   DAOI/DAOX   a disc written at once: per track its sector size, mode,
//               and where its pregap, its first sector and its end lie in
//               the file (32- or 64-bit)
//   ETNF/ETN2   a disc written track at once: per track its offset,
//               length and mode (32- or 64-bit)
//   SINF        per session, the number of its tracks
//
// The disk read is the first data track's user data; a data track in a
// second session is refused.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` ends with a Nero footer pointing inside it.
bool is_nrg(Medium& file);

// The first data track of the image `file`; none, with `why` set, when
// there is none to read.
std::unique_ptr<Medium> open_nrg(std::unique_ptr<Medium> file, std::string* why);

// A track as the chunks give it: bytes [start, end) of the file.
struct NrgTrack {
  uint64_t start = 0;
  uint64_t end = 0;
  uint32_t sector_bytes = 0;
  uint32_t mode = 0;
  bool audio = false;
};

struct NrgLayout {
  std::vector<NrgTrack> tracks;
  std::vector<uint32_t> session_tracks;  // tracks of each session, in order
  std::string why;                       // set when the chain is damaged
};

// The tracks and sessions of a chain of chunks (for open_nrg, and its
// fuzz test); each track chunk's name says whether its numbers are 64-bit.
NrgLayout parse_nrg(std::string_view chain);

}  // namespace disklore::media
