#pragma once
// The indexing drive: the question that chooses it, and the two strings
// that name it, idxdrive ("B:\\") and idxpattern ("B:\\*.*").

#include "database/context.h"

namespace disklore {

// Asks for the drive letter until a letter is typed and rebuilds idxdrive
// and idxpattern from it. Whether the drive exists shows only when a disk is
// read from it.
void setdrive(Context& ctx);

}  // namespace disklore
