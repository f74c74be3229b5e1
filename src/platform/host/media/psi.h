#pragma once
// PCE sector images (.PSI): the sectors of every track of a diskette with
// their IDs, presented as the raw image of the diskette (with the geometry
// and rules of cell_disk.h).
//
// The file is PCE chunks (see pce_chunks.h): first "PSI " (a version and
// the disk's recording), then for each sector a "SECT" chunk
//
//   +0    2  cylinder (big-endian)
//   +2    1  head
//   +3    1  sector ID
//   +4    2  its size in bytes (big-endian)
//   +6    1  flags: bit 0, the sector is its fill byte repeated
//   +7    1  the fill byte
//
// and after it the chunks that belong to it, "DATA" its bytes; "END "
// closes the file. Chunks of other names (its place on the track, its ID
// as recorded, comments) are passed over. A sector whose chunks fail their
// CRC, that holds neither data nor a fill, or whose size is not 128 to 8192
// bytes, is unreadable.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a PCE sector image: its "PSI " chunk, whose CRC
// holds.
bool is_psi(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (no sector on its first track).
std::unique_ptr<Medium> open_psi(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
