#pragma once
// TransCopy images (.TC): the bit cells of every track of a diskette,
// presented as the raw image of its sectors (see cell_disk.h).
//
// Layout:
//
//   +0      2  5Ah A5h
//   +2     64  two lines of description
//   +100h   1  disk type
//   +101h   1  first cylinder
//   +102h   1  last cylinder
//   +103h   1  sides, 1 or 2
//   +104h   1  cylinders stepped from one track to the next, 1 or 2
//   +105h 256  words: where each track's cells begin after the index
//   +305h 256  words, big-endian: where each track lies, in 256 bytes
//   +505h 256  words: each track's length in bytes
//   +705h 256  words: each track's flags
//
// The tables have two entries a cylinder from cylinder 0, its sides in
// turn (an unused side's entry empty, as are those of the cylinders before
// the first copied). A track's cells lie from its first byte, each
// byte's first cell in its high bit.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a TransCopy image: its signature, and a header
// whose cylinders and sides make sense.
bool is_transcopy(Medium& file);

// The diskette inside the image `file`; none, with `why` set to a short
// reason, when it cannot be read at all (a header cut short, no sector on
// the first track).
std::unique_ptr<Medium> open_transcopy(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
