#pragma once
// The two listings: the directory listing of the F and P commands and the
// volume listing of the V command.

#include <cstdint>

#include "database/context.h"
#include "reports/report_state.h"

namespace disklore {

// The directory listing: 0 for F (to the screen, unsorted), nonzero for P
// (the sort dialogue, then the printer, the screen or a disk file).
void dirlist(Context& ctx, Reports& rep, uint16_t print);

// The volume listing (V).
void vollist(Context& ctx);

}  // namespace disklore
