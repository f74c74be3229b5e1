#pragma once
// The program: the start-up sequence, then the main menu until the user
// quits.

#include "database/context.h"

namespace disklore {

// Runs the whole program; the exit status.
int run_program(Context& ctx);

// Start-up steps 1 to 8; false when the user chose to end at the date
// warning.
bool startup(Context& ctx);

// The main menu loop, until Q is answered with Y.
void menu_loop(Context& ctx);

// The statistics (D).
void statistics(Context& ctx);

// Quit (Q): true when the user answered Y.
bool quit(Context& ctx);

// The three instructions pages.
void instructions(Context& ctx);

}  // namespace disklore
