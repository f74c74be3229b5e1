#pragma once
// A CloneCD image: a descriptor (.ccd), INI text beginning "[CloneCD]",
// beside an image of raw 2352-byte sectors of the same base name (.img;
// the subchannel file .sub is not read):
//
//   [Entry N]   a table-of-contents entry: Session=, Point= (a track
//               number, or A0h to C0h for the session's own entries),
//               PLBA= the point's disc address
//   [TRACK N]   MODE=0 audio, 1 or 2 data; INDEX 1= the track's first
//               sector in the image
//
// The disk read is the first data track's user data, to the next track's
// start or the image's end. A data track in a later session (a disc of
// music with its data in a second session) is read at its disc address:
// its entry's PLBA, else the address its first sector's header gives; one
// whose address neither gives, or that lies where no later session can,
// is refused.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` is a CloneCD descriptor: small text beginning "[CloneCD]".
bool is_ccd(Medium& file);

// The first data track of the descriptor `file`'s image, found beside it;
// none, with `why` set, when there is none to read.
std::unique_ptr<Medium> open_ccd(std::unique_ptr<Medium> file, const Beside* at, std::string* why);

// The name of the descriptor `own`'s file of `extension` (".img", ".sub"):
// its own base name with that extension.
std::string ccd_file_name(const std::string& own, const char* extension);

// A descriptor's tracks, from its text (for open_ccd, and its fuzz test).
struct CcdTrack {
  int number = 0;
  int mode = -1;
  int64_t start = -1;
  int session = 1;
  int64_t address = -1;  // its disc address, when its entry gives one
};
std::vector<CcdTrack> parse_ccd(std::string_view text);

}  // namespace disklore::media
