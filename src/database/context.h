#pragma once
// The state everyone shares for the whole run: the database, the settings,
// today's date and the break flag, together with the platform they run on.
// What one subsystem keeps for itself (the walk's state, the reports'
// criteria and sort keys) stays with that subsystem.

#include <csignal>
#include <cstdint>
#include <string_view>

#include "database/database.h"
#include "database/settings.h"
#include "platform/platform.h"

namespace disklore {

struct Today {
  uint16_t day = 1, month = 1, year = 1980;
};

struct Context {
  explicit Context(Platform& p) : platform(p) {}

  Platform& platform;
  Database db;
  Settings settings;
  Today today;
  volatile std::sig_atomic_t breakflag = 0;

  Console& con() { return platform.console; }
  CoreMeter& core() { return platform.core; }
};

// After a command that changed the tables, debug builds check the
// invariants and stop the program at the first one broken.
void check_tables(Context& ctx);

}  // namespace disklore

namespace disklore {

// The two fatal exits. The terminal is restored first.
// Storage the program cannot do without could not be had: "ALLOC", code 7.
[[noreturn]] void fatal_alloc(Context& ctx);
// The tables could not be created: "\nABORT:- " and the message on the
// standard error, code 255.
[[noreturn]] void fatal_abort(Context& ctx, std::string_view message);

}  // namespace disklore
