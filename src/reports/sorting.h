#pragma once
// The sort dialogue and the comparator of the current file order.

#include <cstdint>

#include "database/context.h"
#include "reports/report_state.h"

namespace disklore {

// The sort dialogue: reads up to eight keys into `keys` and rearranges
// fileorder in place. 0 when the caller may go on (sorted, or the list 0),
// 1 when the dialogue was abandoned.
uint16_t sortfiles(Context& ctx, SortKeys& keys);

// -1 when file a goes before file b by the keys, +1 when after, 0 when
// every key compares equal.
int filecmp(const Database& db, const SortKeys& keys, uint16_t a, uint16_t b);

}  // namespace disklore
