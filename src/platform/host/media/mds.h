#pragma once
// An Alcohol image: a descriptor (.mds) beside the disc's sectors (.mdf).
// The descriptor is little-endian binary: a header beginning "MEDIA
// DESCRIPTOR" with the number of sessions and where their blocks lie;
// each session block says how many track blocks it has and where; each
// track block gives the track's mode (audio, mode 1, mode 2), its sector
// size (2048, 2352, or 2448: 2352 and 96 bytes of subchannel), its first
// sector, its offset in the .mdf, where its length in sectors lies (the
// index block) and where the .mdf's name lies ("*.mdf": the descriptor's
// own base name). The .mdf is found beside the descriptor by that name.
//
// The disk read is the first data track's user data. A data track in a
// later session (a disc of music with its data in a second session) is
// read at the disc address its track block gives (its first sector, at
// 36); one that lies where no later session can is refused.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins with "MEDIA DESCRIPTOR".
bool is_mds(Medium& file);

// The first data track of the descriptor `file`'s .mdf, found beside it;
// none, with `why` set, when there is none to read.
std::unique_ptr<Medium> open_mds(std::unique_ptr<Medium> file, const Beside* at, std::string* why);

struct MdsTrack {
  int session = 1;
  int point = 0;
  uint8_t mode = 0;
  uint32_t sector_bytes = 0;
  int64_t address = 0;   // its first sector's disc address
  uint64_t offset = 0;   // in the .mdf
  int64_t sectors = -1;  // -1: to the .mdf's end
  std::string file;      // the .mdf's name as written
};

struct MdsLayout {
  std::vector<MdsTrack> tracks;
  std::string why;  // set when the descriptor is damaged
};

// The tracks of a descriptor's bytes (for open_mds, and its fuzz test).
MdsLayout parse_mds(std::string_view bytes);

// The .mdf's name as `written` in the descriptor named `own`: by its base
// name; "*.ext" is the descriptor's own base name with that extension.
std::string mdf_name(const std::string& written, const std::string& own);

}  // namespace disklore::media
