#pragma once
// The command line of disklore-find:
//   disklore-find [criteria] [--text WORDS] [--sort KEYS] [--duplicates]
//                 [--crc32 HEX] [--md5 HEX] [--sha1 HEX] [--same-as FILE]
//                 [--by-content]
//                 [--dat FILE... [--missing]]
//                 [--csv | --json] [-o FILE] [--config FILE] [--no-bak]
//                 [CATALOGUE_OR_FOLDER...]
// The criteria are the F command's eight selection options, read into the
// same criteria the selection dialogue fills, with the dialogue's rules:
// what is typed is upper-cased, a disk name is blank-filled to 11
// characters, a date is MM/DD/YY. No input: DISKLORE.DIR.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "find/find_sums.h"
#include "platform/core_meter.h"
#include "reports/report_state.h"

namespace disklore {

enum class FindFormat { kListing, kCsv, kJson };

struct FindOptions {
  // What the criteria's patterns are charged to; first, so that it outlives
  // them, and held by pointer, so that the options can move.
  std::unique_ptr<CoreMeter> core = std::make_unique<CoreMeter>();
  SelCrit sel;                     // the criteria, switched on for each one given
  std::vector<std::string> words;  // --text, code page 437, upper-cased
  SortKeys sort;                   // count 0, or key[0] 0: no sort
  bool duplicates = false;
  // Checksums: the criteria (--crc32, --md5, --sha1; --same-as names the
  // file whose three the program's main puts in sums.same), and
  // --by-content, duplicates by their SHA-1 alone.
  SumCriteria sums;
  std::string same_as;
  bool by_content = false;
  std::vector<std::string> dats;  // --dat, in the order given
  bool missing = false;           // --missing: the DATs' entries nothing is
  FindFormat format = FindFormat::kListing;
  std::string output;  // empty: the standard output
  std::optional<std::string> config;
  bool no_bak = false;
  std::vector<std::string> inputs;
  bool help = false;
  bool version = false;
  std::string error;  // what is wrong with the command line; empty when nothing
};

// `utf8`: the terminal's text is UTF-8 (the locale says so), so a letter
// typed in a pattern or a word is taken as the code page 437 byte the PC's
// keyboard gave for it; otherwise every byte is one character.
FindOptions parse_find_options(const std::vector<std::string>& args, bool utf8);

bool sorted(const FindOptions& o);

// Whether the search reads each catalogue's checksums file: a checksum
// criterion or the duplicates need it.
bool needs_sums(const FindOptions& o);

// The text of --help.
std::string find_usage();

}  // namespace disklore
