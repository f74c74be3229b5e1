#pragma once
// The menu's commands on whole disks: N renames a disk in the database, R
// removes disks from it, L shows the label of the diskette in the indexing
// drive and writes a new one.

#include "database/context.h"

namespace disklore {

void rename_disk(Context& ctx);   // N
void remove_disks(Context& ctx);  // R
void label_disk(Context& ctx);    // L

}  // namespace disklore
