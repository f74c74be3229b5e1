#pragma once
// The G command: loading a database file into the tables, replacing the
// database in core.

#include "database/context.h"

namespace disklore {

// Asks for the file name (completed from "DISKLORE.DIR") and loads it. A
// complete load leaves the file's database in core with `modified` cleared;
// a damaged, foreign or too large file leaves the empty database with
// "Root", as does running out of core part-way.
void getkat(Context& ctx);

}  // namespace disklore
