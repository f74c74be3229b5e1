#pragma once
// The configuration dialogue: shows the settings, lets the user change
// them, read them from a configuration file or save them to one, and is the
// one place where the tables are created and re-created.

#include "database/context.h"

namespace disklore {

enum class SetconfMode {
  kStartup,  // once at start-up: the defaults, "DISKLORE.CNF", the tables
  kMenu,     // the O command
};

// Runs the dialogue. The tables are (re)made with the limits when they
// changed (always at start-up); with disks in core only after the user
// agreed to erase them. Failing to make them ends the program.
void setconf(Context& ctx, SetconfMode mode);

}  // namespace disklore
