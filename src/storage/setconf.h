#pragma once
// The configuration dialogue.

#include "database/context.h"

namespace disklore {

enum class SetconfMode { kStartup, kMenu };

// Shows the settings and lets the user change, read and save them; creates
// the tables (at start-up, and whenever the limits change).
void setconf(Context& ctx, SetconfMode mode);

}  // namespace disklore
