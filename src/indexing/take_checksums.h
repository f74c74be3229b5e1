#pragma once
// The checksums of a disk just read, when its drive asks for them (the
// drive map's "checksums"): every file's CRC32, MD5 and SHA-1, each file
// read whole by the drive, and the image files the disk was read from.

#include <cstdint>

#include "database/context.h"

namespace disklore {

// Gives the files from `first_file` to nf - 1 (the disk `disk` just
// walked) and the disk itself their checksums in the database's table,
// when the indexing drive reads them; a drive without the word is not
// asked for a byte. The files that could not be read in full are counted
// in one notice and have none.
void take_checksums(Context& ctx, const DiskRec& disk, uint16_t first_file);

}  // namespace disklore
