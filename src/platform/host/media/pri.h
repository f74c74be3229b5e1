#pragma once
// PCE raw track images (.PRI): the bit cells of every track of a diskette,
// presented as the raw image of its sectors (see cell_disk.h).
//
// The file is PCE chunks (see pce_chunks.h): first "PRI " (a version and
// flags), then for each track a "TRAK" chunk (cylinder, head, its length in
// cells, its bit rate: 32-bit numbers, big-endian) and after it the chunks
// that belong to it, "DATA" its cells (each byte's first cell in its high
// bit); "END " closes the file. Chunks of other names (comments, weak bits)
// are passed over. A track whose chunks fail their CRC, or that the file
// holds only in part, is not read; the rest of the disk is.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a PCE raw track image: its "PRI " chunk, whose
// CRC holds.
bool is_pri(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (no track, no sector on the first).
std::unique_ptr<Medium> open_pri(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
