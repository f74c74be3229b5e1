#pragma once
// The command line of disklore-export.
//   disklore-export [--files | --disks | --duplicates | --files-bbs]
//                   [--csv | --json] [-o FILE] [DATABASE]
// A later choice of report or format overrides an earlier one; DATABASE is
// DISKLORE.DIR when not given, and "-o -" (or no -o) is the standard
// output.

#include <string>
#include <vector>

#include "export/export_report.h"

namespace disklore {

struct ExportOptions {
  ExportReport report = ExportReport::kFiles;
  ExportFormat format = ExportFormat::kCsv;
  std::string input = "DISKLORE.DIR";
  std::string output;  // empty: the standard output
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line; empty when nothing
};

ExportOptions parse_export_options(const std::vector<std::string>& args);

// The text of --help.
std::string export_usage();

// The one-line message for a database file that did not load.
std::string load_failure(const LoadResult& r, const std::string& name);

}  // namespace disklore
