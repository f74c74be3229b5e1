#pragma once
// The bytes the add-comments screen writes, built from its layout, for the
// dialogue tests: the selection's "all files" answer, the fixed screen, the
// key help, one file's values and the leaving sequence.

#include <string>

namespace disklore::test {

// The selection dialogue answered "0" (every file), as it prints.
std::string all_files_selection();
// The clear, the fixed texts and the key help.
std::string screen_start();
std::string key_help();

// The values of one file as "Showing a file" prints them.
struct Shown {
  std::string disk, path, name, ext;
  std::string cbcomment, cbcategory;
  const char* comment = nullptr;  // none: the row erased
  const char* category = nullptr;
};
std::string shown(const Shown& s);

inline const std::string kLeaving = "\x1b[0m\x1b[24;1H\n\x1b[K";
inline const std::string kNoMore =
    "\x1b[24;1HNo more files match specification, returning to main menu\n";

}  // namespace disklore::test
