#include "database/database.h"

#include <cstdio>
#include <unordered_set>

#include "platform/console.h"

namespace disklore {

// A reference per disk and per file, a path reference and a disk number per
// subdirectory, a number per order slot, as the tables are laid out in core.
size_t table_bytes(uint16_t maxfiles, uint16_t maxdisks, uint16_t maxsubdirs) {
  return size_t{maxdisks} * sizeof(void*) + size_t{maxsubdirs} * (sizeof(void*) + 2) +
         size_t{maxfiles} * (sizeof(void*) + 2);
}

void release_tables(Database& db) {
  db.sums.clear();
  db.disktab.clear();
  db.dirnames.clear();
  db.dirdisk.clear();
  db.filetab.clear();
  db.fileorder.clear();
  db.disktab.shrink_to_fit();
  db.dirnames.shrink_to_fit();
  db.filetab.shrink_to_fit();
  db.table_charge.reset();
  db.nv = db.ns = db.nf = 0;
}

bool create_tables(Database& db, CoreMeter& core, uint16_t maxfiles, uint16_t maxdisks,
                   uint16_t maxsubdirs) {
  release_tables(db);
  auto charge = make_owned_sized<char>(core, table_bytes(maxfiles, maxdisks, maxsubdirs));
  if (!charge) return false;
  db.table_charge = std::move(charge);
  db.disktab.resize(maxdisks);
  db.dirnames.resize(maxsubdirs);
  db.dirdisk.assign(maxsubdirs, 0);
  db.filetab.resize(maxfiles);
  db.fileorder.assign(maxfiles, 0);
  if (!enter_root(db, core)) {
    release_tables(db);
    return false;
  }
  return true;
}

bool enter_root(Database& db, CoreMeter& core) {
  if (db.dirnames.empty()) return false;
  Text root = make_text(core, "Root");
  if (!root) return false;
  db.dirnames[0] = std::move(root);
  db.dirdisk[0] = 0;
  db.ns = 1;
  db.nv = 0;
  db.nf = 0;
  return true;
}

void freeall(Database& db, Console& con) {
  if (db.nv > 0) con.write("Freeing previously used space, may take a while for large database...");
  db.sums.clear();
  for (uint16_t d = 0; d < db.nv; ++d) db.disktab[d].reset();
  for (uint16_t k = 0; k < db.ns; ++k) db.dirnames[k].reset();
  for (uint16_t f = 0; f < db.nf; ++f) db.filetab[f].reset();
  db.nf = db.nv = db.ns = 0;
  con.write("\n");
}

int find_disk(const Database& db, std::string_view name11) {
  for (uint16_t d = 0; d < db.nv; ++d)
    if (db.disk(d).name11() == name11) return d;
  return -1;
}

std::string pad_name(std::string_view typed) {
  std::string name(typed);
  if (name.size() < 11) name.append(11 - name.size(), ' ');
  return name;
}

namespace {

// Every record the checksums' table names is one of the tables' own: a
// record released with its checksums left behind would hand them to the
// next record made in its place.
template <class Fail>
bool sums_of_live_records(const Database& db, Fail fail) {
  std::unordered_set<const void*> live;
  for (uint16_t d = 0; d < db.nv; ++d) live.insert(db.disktab[d].get());
  for (uint16_t f = 0; f < db.nf; ++f) live.insert(db.filetab[f].get());
  bool stray = false;
  db.sums.for_each_disk([&](const DiskRec* r) { stray = stray || !live.contains(r); });
  if (stray) return fail("checksums are kept for a disk that is not in the tables");
  db.sums.for_each_file([&](const FileRec* r) { stray = stray || !live.contains(r); });
  if (stray) return fail("checksums are kept for a file that is not in the tables");
  return true;
}

}  // namespace

bool check_invariants(const Database& db, std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  char buf[160];
  if (db.nv > db.disktab.size() || db.nf > db.filetab.size() || db.ns > db.dirnames.size())
    return fail("a count exceeds its table's capacity");
  if (db.ns < 1 || !db.dirnames[0] || *db.dirnames[0] != "Root")
    return fail("subdirectory 0 is not \"Root\"");
  for (uint16_t d = 0; d < db.nv; ++d) {
    if (!db.disktab[d]) return fail("a disk record is missing");
    if (db.disk(d).name[11] != '\0') return fail("a disk name is not 11 characters");
  }
  // Each disk's subdirectories are one contiguous run, disk numbers rising.
  uint16_t last_disk = 0;
  for (uint16_t k = 1; k < db.ns; ++k) {
    if (!db.dirnames[k]) return fail("a subdirectory path is missing");
    if (db.dirdisk[k] >= db.nv) {
      std::snprintf(buf, sizeof buf, "subdirectory %u belongs to disk %u of %u", k, db.dirdisk[k],
                    db.nv);
      return fail(buf);
    }
    if (db.dirdisk[k] < last_disk) return fail("subdirectories of one disk are not contiguous");
    last_disk = db.dirdisk[k];
  }
  std::vector<bool> seen(db.nf, false);
  for (uint16_t f = 0; f < db.nf; ++f) {
    if (!db.filetab[f]) return fail("a file record is missing");
    const FileRec& r = db.file(f);
    if (r.disk >= db.nv || r.subdir >= db.ns) {
      std::snprintf(buf, sizeof buf, "file %u has disk %u subdir %u (nv %u, ns %u)", f, r.disk,
                    r.subdir, db.nv, db.ns);
      return fail(buf);
    }
    if (r.subdir != 0 && db.dirdisk[r.subdir] != r.disk)
      return fail("a file's subdirectory belongs to another disk");
    uint16_t o = db.fileorder[f];
    if (o >= db.nf || seen[o]) return fail("fileorder is not a permutation");
    seen[o] = true;
  }
  return sums_of_live_records(db, fail);
}

}  // namespace disklore
