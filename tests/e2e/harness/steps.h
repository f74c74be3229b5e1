#pragma once
// The menu commands the whole-program tests take again and again, each
// waiting for its prompts in turn and failing the test when one does not
// come.

#include <string>
#include <string_view>

#include "harness/session.h"

namespace disklore::e2e {

// A, SPACE for the diskette in A: (after `swaps` presses of the swap key
// F12), and back to the menu once it is read as `volume`.
void add_disk(Session& s, std::string_view volume, int swaps = 0);
// P with the sort list 0 to the output `key` (and the file name for D),
// then selection 0: the listing of every file in the current order.
void print_all(Session& s, std::string_view key, std::string_view file = "");
// W to the default DISKLORE.DIR.
void save(Session& s);
// The statistics of D, up to "More than 64K bytes of core remaining.".
std::string statistics(Session& s);
// Q and Y: the program ends with status 0.
void quit(Session& s);

}  // namespace disklore::e2e
