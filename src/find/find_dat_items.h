#pragma once
// The files and images of one catalogue that the matching against DATs
// looks at: the files the criteria select, the images of the disks that
// pass --disk, each with the checksums the catalogue's .SUM file keeps.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "database/database.h"
#include "find/find_dat.h"
#include "find/find_options.h"
#include "find/find_run.h"

namespace disklore {

// A file selected, by its number in the catalogue and in `db`.
struct SelectedFile {
  uint16_t file = 0;   // in db (the hits)
  uint16_t index = 0;  // among the catalogue's files
};

struct CatalogueItems {
  std::vector<DatItem> items;
  std::deque<std::string> texts;  // what the items' views point into
};

// Reads the .SUM beside the catalogue `path` (whose hits are `db`'s files)
// into `out`: empty when it was read, else why not (the items then hold
// what could be paired). A catalogue without a .SUM has no items.
std::string catalogue_items(CatalogueFiles& files, const std::string& path, const Database& db,
                            const std::vector<SelectedFile>& selected, const SelCrit& sel,
                            CatalogueItems& out);

}  // namespace disklore
