#pragma once
// A CD data track of raw sectors as the 2048-byte sectors an ISO 9660
// reader reads. A track's sectors are one of:
//
//   2352 bytes  sync (00h, ten FFh, 00h), header (minute, second, frame in
//               BCD, mode), then mode 1: user data at 16; mode 2 form 1
//               (CD-ROM XA): subheader at 16, user data at 24
//   2336 bytes  mode 2 without sync and header: user data at 8
//   2048 bytes  the user data alone (mode 1, as an ISO file is)
//
// EDC and ECC are not checked: a disc image carries what the drive read.

#include <cstdint>
#include <memory>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Where a sector's 2048 bytes of user data lie, in sectors of `sector_bytes`.
struct SectorLayout {
  uint32_t sector_bytes = 2048;
  uint32_t data_at = 0;
};

inline constexpr uint32_t kRawSector = 2352;

// The user data of `track` (its sectors one after the other from its
// start), as a medium of 2048-byte sectors; a sector cut short at the
// track's end is left out.
std::unique_ptr<Medium> make_raw_track(std::shared_ptr<Medium> track, SectorLayout layout);

// The fewest sectors before a second session's first track: the first
// session's lead-out (6,750 sectors), the second's lead-in (4,500) and the
// track's pregap (150).
inline constexpr int64_t kSessionGap = 11400;

// A data track of a later session (the user data of its sectors, as
// make_raw_track gives it) at its disc address `address` (in sectors): its
// sectors from there on, and below that the track's own first sectors,
// where a reader of a disc of several sessions finds the last session's
// volume descriptors.
std::unique_ptr<Medium> make_session_track(std::unique_ptr<Medium> track, uint64_t address);

// Whether the 2352-byte sector at `offset` of `file` begins with the sync
// pattern; its mode byte (1 or 2) in `mode` when it does.
bool raw_sector_at(Medium& file, uint64_t offset, int* mode);

// The disc address that the raw sector at `offset` of `file` gives in its
// header (its MSF less the 150 frames before address 0); -1 when it has
// no sync pattern or no sound header.
int64_t raw_sector_address(Medium& file, uint64_t offset);

// A file of raw 2352-byte sectors given alone (a BIN without its sheet):
// the sync pattern at its start and one sector on, mode 1 or 2.
bool is_raw_cd(Medium& file);

// The data track of such a file, its layout taken from the first sector.
std::unique_ptr<Medium> open_raw_cd(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
