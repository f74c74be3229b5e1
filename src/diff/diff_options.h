#pragma once
// The command line of disklore-diff.
//   disklore-diff [--csv | --json] [-o FILE] [--disk PATTERN] [--sums] OLD NEW
// A later format overrides an earlier one; "-o -" (or no -o) is the
// standard output.

#include <optional>
#include <string>
#include <vector>

#include "diff/diff_report.h"

namespace disklore {

struct DiffOptions {
  DiffFormat format = DiffFormat::kListing;
  std::string before, after;  // the two database files
  std::string output;         // empty: the standard output
  // The disks compared, by a pattern of their names ("*" and "?") in code
  // page 437, blank-filled to 11 characters; none: every disk.
  std::optional<std::string> disk;
  // The checksums files beside both (OLD.SUM, NEW.SUM) are read: moves and
  // changes by SHA-1.
  bool sums = false;
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line; empty when nothing
};

// `utf8`: the arguments are in UTF-8 (else taken as code page 437 bytes).
DiffOptions parse_diff_options(const std::vector<std::string>& args, bool utf8);

// The text of --help.
std::string diff_usage();

// The changes of the disks `pattern` matches: a disk's own, and its files'
// (a renamed disk's old or new name may match).
std::vector<Change> changes_of_disks(const std::vector<Change>& changes, const DiffSides& sides,
                                     const std::string& pattern);

}  // namespace disklore
