#pragma once
// A Nero image (.nrg): the disc's sectors, then a chain of chunks, then a
// footer in the file's last bytes that points at the chain's start: "NERO"
// and a 32-bit offset (the old form), or "NER5" and a 64-bit one (the new
// form). Every number is big-endian. Each chunk is four letters, a 32-bit
// length and that many bytes; the chain ends with "END!":
//
//   CUES/CUEX   the cue points: per track and index its mode, track and
//               index numbers (BCD) and, in CUEX, its disc address (a
//               signed 32-bit sector); the track chunks say where each
//               track lies in the file
//   DAOI/DAOX   a disc written at once: per track its sector size, mode,
//               and where its pregap, its first sector and its end lie in
//               the file (32- or 64-bit)
//   ETNF/ETN2   a disc written track at once: per track its offset,
//               length (32- or 64-bit), mode and disc address
//   SINF        per session, the number of its tracks
//
// A disc of several sessions has a cue chunk and a track chunk for each.
// The disk read is the first data track's user data. A data track in a
// later session (a disc of music with its data in a second session) is
// read at its disc address: its track chunk's (track at once), else its
// INDEX 01 in the CUEX chunks; one with no address given, or one that lies
// where no later session can, is refused.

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
  int64_t address = -1;  // its first sector's disc address, when a track chunk gives it
};

struct NrgLayout {
  std::vector<NrgTrack> tracks;
  std::vector<uint32_t> session_tracks;  // tracks of each session, in order
  std::vector<int64_t> cue_addresses;    // each track's INDEX 01 in the CUEX chunks, in order
  std::string why;                       // set when the chain is damaged
};

// The tracks and sessions of a chain of chunks (for open_nrg, and its
// fuzz test); each track chunk's name says whether its numbers are 64-bit.
NrgLayout parse_nrg(std::string_view chain);

}  // namespace disklore::media
