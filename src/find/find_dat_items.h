#pragma once
// The files and images of one catalogue that the matching against DATs
// looks at: the files the criteria select and the images of the disks
// that pass --disk, each with the checksums the catalogue's .SUM file
// keeps. The search keeps no records: the scan gives each file's key (a
// hash of the fields a .SUM line names it by) in catalogue order, and the
// n-th line of a key goes to the n-th file of it, as the loader of G gives
// them; a line whose key and count find a file is checked against the
// file itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"
#include "find/find_dat.h"
#include "find/find_options.h"
#include "find/find_run.h"

namespace disklore {

// The key of a file by its disk's name (blanks trimmed), its subdirectory
// ("\" for the root), name, extension, size, date and time: the same for
// a .SUM line of those fields.
uint64_t sum_key_hash(std::string_view disk, std::string_view subdir, std::string_view name,
                      std::string_view ext, uint64_t size, uint16_t date, uint16_t time);
uint64_t file_key_hash(const Database& tables, const FileRec& fixed);

// A file selected, by its number in `db` (the hits) and in the catalogue.
struct SelectedFile {
  uint16_t file = 0;
  uint16_t index = 0;
};

// Reads the .SUM beside the catalogue `path`, giving each item to
// `matcher` as its line comes: `db` holds the catalogue's disks and paths
// and its selected files, `keys` the key of every file of the catalogue
// in its order. False when a line was dropped (`notices` say which, as
// they are told); a catalogue without a .SUM has no items.
bool catalogue_items(CatalogueFiles& files, const std::string& path, const Database& db,
                     const std::vector<SelectedFile>& selected, const std::vector<uint64_t>& keys,
                     const SelCrit& sel, DatMatcher& matcher, std::vector<std::string>& notices);

}  // namespace disklore
