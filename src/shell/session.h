#pragma once
// What the menu loop keeps for the whole run besides the program's context:
// the selection criteria and sort keys of the reports, which the commands
// hand to the routines that read and write them.

#include "database/context.h"
#include "reports/report_state.h"

namespace disklore {

struct Session {
  explicit Session(Context& c) : ctx(c) {}
  Context& ctx;
  Reports reports;
};

}  // namespace disklore
