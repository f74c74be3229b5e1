#pragma once
// The walk of a disk's directory tree, depth first.

#include <string_view>

#include "indexing/scan.h"

namespace disklore {

// Records the files of the directory `path` (drive, colon, path ending in a
// backslash: "A:\\" or "A:\\GAMES\\") and then enters each of its
// subdirectories in directory order, giving each its number, path and disk
// before walking it. On entry scan.cursubdir holds the directory's number
// and db.nv the number of the disk being added. Failures are reported as
// they happen and never stop the rest of the walk.
//
// A directory entry that leads to no directory of its own (a directory
// already on the path, a start cluster that is no cluster, a directory
// nested deeper than the drive can follow) is recorded as no subdirectory,
// and a directory the drive could read only in part keeps what was read.
// A directory already walked by another path (directories cross-linked on
// a damaged disk) is not walked again: recorded once, under the first path.
// Each kind is told once a disk, and every one of them, like the limits and
// running out of core, sets scan.cut: the disk was not read in full.
void katifl(Scan& scan, std::string_view path);

}  // namespace disklore
