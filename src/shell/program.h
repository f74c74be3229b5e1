#pragma once
// The program: the start-up sequence, then the main menu until the user
// quits.

#include <span>
#include <string>

#include "database/context.h"

namespace disklore {

// Runs the whole program; the exit status. The notices (lines of the drive
// map that could not be understood) are shown once under the banner.
int run_program(Context& ctx, std::span<const std::string> notices = {});

// Start-up steps 1 to 8; false when the user chose to end at the date
// warning.
bool startup(Context& ctx, std::span<const std::string> notices = {});

// The main menu loop, until Q is answered with Y.
void menu_loop(Context& ctx);

// The statistics (D).
void statistics(Context& ctx);

// Quit (Q): true when the user answered Y.
bool quit(Context& ctx);

// The three instructions pages.
void instructions(Context& ctx);

}  // namespace disklore
