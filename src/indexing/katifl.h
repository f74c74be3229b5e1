#pragma once
// The walk of a disk's directory tree, depth first.

#include <string_view>

#include "database/context.h"

namespace disklore {

// Records the files of the directory `path` (drive, colon, path ending in a
// backslash: "A:\\" or "A:\\GAMES\\") and then enters each of its
// subdirectories in directory order, giving each its number, path and disk
// before walking it. On entry ctx.cursubdir holds the directory's number
// and db.nv the number of the disk being added. Failures are reported as
// they happen and never stop the rest of the walk.
void katifl(Context& ctx, std::string_view path);

}  // namespace disklore
