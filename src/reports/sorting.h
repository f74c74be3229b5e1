#pragma once
// The sort dialogue and the comparator of the current file order.

#include <cstdint>

#include <optional>

#include "database/context.h"
#include "reports/option_list.h"
#include "reports/report_state.h"

namespace disklore {

// The sort dialogue: reads up to eight keys into `keys` and rearranges
// fileorder in place. kGoOn when sorted or the list is 0 (the order stays),
// kStop when the dialogue was abandoned.
Proceed sortfiles(Context& ctx, SortKeys& keys);

// The keys of a typed list (the numbers of read_option_list) into `keys`;
// the first number that names no key (above 8 or below -8) when there is
// one, `keys` then unchanged.
std::optional<int32_t> take_sort_keys(const NumberList& typed, SortKeys& keys);

// -1 when file a goes before file b by the keys, +1 when after, 0 when
// every key compares equal.
int filecmp(const Database& db, const SortKeys& keys, uint16_t a, uint16_t b);

}  // namespace disklore
