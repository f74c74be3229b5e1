#pragma once
// A CUE sheet: a text file of FILE, TRACK, INDEX, PREGAP, POSTGAP and REM
// lines (with CATALOG, PERFORMER, TITLE, SONGWRITER, FLAGS and ISRC, not
// read), naming the files that hold a disc's tracks:
//
//   FILE "GAME.BIN" BINARY        names quoted or not; UTF-8 where they
//     TRACK 01 MODE1/2352         are valid, else code page 1252
//       INDEX 01 00:00:00         a position in the FILE it follows,
//                                 MM:SS:FF, 75 frames a second
//
// Track modes MODE1/2048, MODE1/2352, MODE2/2336, MODE2/2352 (CD-ROM XA
// form 1) are data; AUDIO is music, which holds no files. The disk read
// is the ISO 9660 volume of the first data track: from its INDEX 01 to the
// next track's first index in the same FILE, or to the FILE's end. A data
// track after "REM SESSION 02" (a disc of music with its data in a second
// session) is read at its disc address, which its volume's directories
// name: the address its raw sectors' headers give, else the first
// session's sectors (its files' lengths) and the gap between the sessions
// (the first session's lead-out of 6,750 sectors, the second's lead-in of
// 4,500 and the track's pregap of 150, 11,400 in all). A data track in a
// third session or later is refused.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/raw_cd.h"

namespace disklore::media {

inline constexpr uint64_t kMaxSheetBytes = uint64_t{64} * 1024;

struct CueTrack {
  int number = 0;
  size_t file = 0;    // which of the sheet's files holds it
  bool data = false;  // a data track (else audio)
  SectorLayout layout;
  int session = 1;
  int64_t first = -1;  // its first index (00 or 01), in sectors of its file
  int64_t start = -1;  // its INDEX 01
};

struct CueSheet {
  std::vector<std::string> files;  // as named, in UTF-8
  std::vector<CueTrack> tracks;
  std::string why;  // why the sheet is not read; empty when it is
};

// Whether `file` is a CUE sheet by its content: small text whose lines all
// begin with the sheet's keywords, with a FILE and a TRACK.
bool is_cue(Medium& file);

// The sheet in `text`.
CueSheet parse_cue(std::string_view text);

// The first data track of the sheet `file`, its FILE found beside it;
// none, with `why` set, when there is no folder to look in, no data
// track, or its file is missing or shorter than the sheet says.
std::unique_ptr<Medium> open_cue(std::unique_ptr<Medium> file, const Beside* at, std::string* why);

// The bytes of a small text file (a sheet); empty when it is larger than
// kMaxSheetBytes or cannot be read.
std::string sheet_text(Medium& file);

}  // namespace disklore::media
