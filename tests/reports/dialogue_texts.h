#pragma once
// The texts of the selection and sort dialogues as the screen gets them,
// shared by the tests of the dialogues and of the commands that ask them.

#include <string>

namespace disklore::test {

inline const std::string kSelMenu =
    "\nAvailable selection options (* and ? wildcards allowed in names):\n"
    "   1 - file name and extension   5 - date range\n"
    "   2 - subdirectory name         6 - size range\n"
    "   3 - disk name                 7 - comment present or absent\n"
    "   4 - category                  8 - exclude configured exceptions\n"
    "Enter list of desired options, 0 for all files, ENTER to abort:\n";

inline const std::string kSortMenu =
    "\nAvailable sorting options (change sign for decreasing order):\n"
    "   1 - filename        5 - size\n"
    "   2 - extension       6 - date and time\n"
    "   3 - disk name       7 - category\n"
    "   4 - subdirectory    8 - comment\n"
    "Enter list of desired options separated by commas, 0 for unsorted:\n";

// What getname echoes for a typed line: the erase before the first key.
inline std::string typed(const std::string& line) {
  return line.empty() ? "\n" : "\x1b[K" + line + "\n";
}

}  // namespace disklore::test
