#pragma once
// Catalogues described disk by disk, written by the program's own writer
// and read back through the loader, as disklore-diff reads them.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "export/export_fixture.h"

namespace disklore::test {

struct DFile {
  std::string path;  // "\" for the root
  std::string name, ext;
  uint32_t size = 100;
  uint16_t date = (13 << 9) | (1 << 5) | 2;  // 01/02/93
  uint16_t time = (10 << 11) | (30 << 5);    // 10:30:00
  std::optional<std::string> comment, category;
};

struct DDisk {
  std::string name;
  std::vector<DFile> files;
  uint32_t free = 1024, total = 362496;
  uint16_t indexed = (46 << 9) | (12 << 5) | 22;  // 12/22/26
  char bootable = 'N';
};

using DCatalogue = std::vector<DDisk>;

// The database file of `c`.
inline std::string catalogue_bytes(const DCatalogue& c) {
  TestPlatform t;
  size_t files = 0;
  for (const DDisk& d : c) files += d.files.size();
  t.make_tables(static_cast<uint16_t>(std::max<size_t>(files, 3000)));
  std::vector<std::vector<std::string>> paths(c.size());
  for (size_t d = 0; d < c.size(); ++d)
    for (const DFile& f : c[d].files)
      if (f.path != "\\" && std::find(paths[d].begin(), paths[d].end(), f.path) == paths[d].end())
        paths[d].push_back(f.path);
  for (size_t d = 0; d < c.size(); ++d)
    add_disk(t.ctx, pad_name(c[d].name), c[d].total, c[d].free,
             static_cast<uint16_t>(c[d].files.size()), static_cast<uint16_t>(paths[d].size()),
             c[d].indexed, c[d].bootable);
  std::vector<std::vector<uint16_t>> numbers(c.size());
  for (size_t d = 0; d < c.size(); ++d)
    for (const std::string& p : paths[d]) {
      numbers[d].push_back(t.ctx.db.ns);
      add_subdir(t.ctx, p, static_cast<uint16_t>(d));
    }
  for (size_t d = 0; d < c.size(); ++d)
    for (const DFile& f : c[d].files) {
      uint16_t sub = 0;
      for (size_t k = 0; k < paths[d].size(); ++k)
        if (paths[d][k] == f.path) sub = numbers[d][k];
      NewFile n{f.name, f.ext,        f.date,      f.time, f.size, static_cast<uint16_t>(d),
                sub,    std::nullopt, std::nullopt};
      if (f.comment) n.comment = *f.comment;
      if (f.category) n.category = *f.category;
      add_file(t.ctx, n);
    }
  return database_bytes(t);
}

}  // namespace disklore::test
