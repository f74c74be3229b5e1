#include "indexing/carry_over.h"

namespace disklore {

namespace {

bool same_place(const Database& db, const FileRec& a, const FileRec& b) {
  return a.name_sv() == b.name_sv() && a.ext_sv() == b.ext_sv() &&
         *db.dirnames[a.subdir] == *db.dirnames[b.subdir];
}

// A new copy of `from` into `to`; false when core ran out. An absent text
// leaves `to` as it is.
bool copy_text(CoreMeter& core, const Text& from, Text& to) {
  if (!from) return true;
  Text copy = make_text(core, *from);
  if (!copy) return false;
  to = std::move(copy);
  return true;
}

}  // namespace

bool carry_over(Context& ctx, uint16_t old_disk, uint16_t first_new) {
  Database& db = ctx.db;
  for (uint16_t f = 0; f < first_new; ++f) {
    const FileRec& old = db.file(f);
    if (old.disk != old_disk || (!old.comment && !old.category)) continue;
    for (uint16_t g = first_new; g < db.nf; ++g) {
      FileRec& now = db.file(g);
      if (!same_place(db, old, now)) continue;
      if (!copy_text(ctx.core(), old.comment, now.comment)) return false;
      if (!copy_text(ctx.core(), old.category, now.category)) return false;
    }
  }
  return true;
}

}  // namespace disklore
