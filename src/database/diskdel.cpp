#include "database/diskdel.h"

#include <string>

#include "platform/console.h"

namespace disklore {

int diskdel(Context& ctx, std::string_view name11, const char* action) {
  int found = find_disk(ctx.db, name11);
  if (found < 0) return 0;
  // The name may live in the record about to go: print it first.
  ctx.con().printf("Volume %s %s\n", ctx.con().shown(name11).c_str(), action);
  remove_disk(ctx.db, static_cast<uint16_t>(found));
  return 1;
}

void remove_disk(Database& db, uint16_t d) {
  db.sums.drop_disk(*db.disktab[d]);
  db.disktab[d].reset();
  for (uint16_t i = d; i + 1 < db.nv; ++i) db.disktab[i] = std::move(db.disktab[i + 1]);
  --db.nv;

  uint16_t kept = 0;
  for (uint16_t f = 0; f < db.nf; ++f) {
    Owned<FileRec>& rec = db.filetab[f];
    if (rec->disk == d) {
      db.sums.drop_file(*rec);
      rec.reset();  // its comment and category go with it
      continue;
    }
    if (rec->disk > d) --rec->disk;
    if (kept != f) db.filetab[kept] = std::move(rec);
    ++kept;
  }
  db.nf = kept;
  for (uint16_t f = 0; f < db.nf; ++f) db.fileorder[f] = f;

  // The disk's subdirectories are one contiguous run: the first one dropped
  // and their count give the shift for every later subdirectory number.
  uint16_t first = 0;
  uint16_t gone = 0;
  uint16_t keep_dir = 1;
  for (uint16_t k = 1; k < db.ns; ++k) {
    if (db.dirdisk[k] == d) {
      if (gone == 0) first = k;
      ++gone;
      db.dirnames[k].reset();
      continue;
    }
    if (db.dirdisk[k] > d) --db.dirdisk[k];
    if (keep_dir != k) {
      db.dirnames[keep_dir] = std::move(db.dirnames[k]);
      db.dirdisk[keep_dir] = db.dirdisk[k];
    }
    ++keep_dir;
  }
  if (gone > 0)
    for (uint16_t f = 0; f < db.nf; ++f)
      if (db.filetab[f]->subdir >= first)
        db.filetab[f]->subdir = static_cast<uint16_t>(db.filetab[f]->subdir - gone);
  db.ns = static_cast<uint16_t>(db.ns - gone);
}

}  // namespace disklore
