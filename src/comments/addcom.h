#pragma once
// The add-comments screen (the menu's C): the selection dialogue, then the
// selected files one at a time in the current order, each with a new
// comment and category to type, copy or delete, and its contents to view.

#include "database/context.h"
#include "reports/report_state.h"

namespace disklore {

// Runs the screen over the files that the selection dialogue chooses from
// `reports`' criteria. Comments and categories stored or deleted here reach
// the database at once. A screen smaller than 80 by 24 is refused first,
// with nothing changed.
void addcom(Context& ctx, Reports& reports);

}  // namespace disklore
