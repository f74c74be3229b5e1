#pragma once
// The G command: loading a database file into the tables, replacing the
// database in core.

#include "database/context.h"

namespace disklore {

// Asks for the file name (completed from "DISKLORE.DIR") and loads it,
// after asking whether to go on when the database in core holds unsaved
// changes. The file is read apart from the database in core, which it
// replaces only once it was read in full, `modified` cleared then. A
// damaged, foreign or too large file, or running out of core part-way,
// leaves the database in core as it was, `modified` included. Once the
// file is in, its checksums file (GAMES.DIR.SUM) gives the records their
// checksums; its damaged or unmatched lines are dropped with a notice
// naming the file and the line.
void getkat(Context& ctx);

}  // namespace disklore
