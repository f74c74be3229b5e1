#pragma once
// The A command: adding disks to the database one after another.

#include "database/context.h"

namespace disklore {

// Reads diskettes from the indexing drive until the user stops, the disk
// table is full or core runs out. Each disk is named by its label, a label
// written on the spot or a name typed for the database only, walked whole,
// and recorded with its space, counts, date and bootable mark; a disk whose
// name is already in the database replaces the old entry, whose comments
// and categories go to the files of the same name, extension and path.
// On a drive that reads checksums, every file and image of the disk gets
// its own (take_checksums.h); the old entry's go with it.
void diskadd(Context& ctx);

}  // namespace disklore
