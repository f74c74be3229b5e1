// Makes the files of the diff benchmark: the benchmark catalogue of
// bench/lib/catalogue.h (16,379 files) as OLD, the same with one file in
// twenty changed as NEW (of those alone in their places) (a third of those a byte larger, a third
// moved to another subdirectory of their disk, a third renamed: removed and another added, so that
// both catalogues stay full), a catalogue with no disk for the program's empty start, and a
// configuration whose limits load them.
//   make_diff_pair OLD NEW EMPTY CONFIG

#include <cstdio>
#include <string>

#include "database/database.h"
#include "lib/catalogue.h"
#include "platform/host/drives/host_streams.h"
#include "storage/config_file.h"
#include "storage/write_database.h"

using namespace disklore;

namespace {

template <class Write>
bool save(const std::string& path, Write write) {
  auto out = open_host_file(path, OpenMode::kWriteBinary);
  if (!out) return false;
  bool ok = write(*out);
  return out->close() && ok;
}

// Another subdirectory of the file's disk (its root when the file is in
// one); the file's own when the disk has no other.
uint16_t elsewhere(const Database& db, const FileRec& f) {
  if (f.subdir != 0) return 0;
  for (uint16_t k = 1; k < db.ns; ++k)
    if (db.dirdisk[k] == f.disk) return k;
  return f.subdir;
}

// Whether a file other than `f` of its name and extension is in
// subdirectory `k` of its disk: a move there, or from a place it shares,
// would be no plain move.
bool taken(const Database& db, const FileRec& f, uint16_t k) {
  for (uint16_t g = 0; g < db.nf; ++g) {
    const FileRec& o = db.file(g);
    if (&o != &f && o.disk == f.disk && o.subdir == k && o.name_sv() == f.name_sv() &&
        o.ext_sv() == f.ext_sv())
      return true;
  }
  return false;
}

// One file in twenty changed, moved or renamed in turn; the count of each.
void change(Database& db, unsigned counts[3]) {
  for (uint16_t i = 0; i < db.nf; i += 20) {
    FileRec& f = db.file(i);
    const unsigned kind = (i / 20) % 3;
    if (taken(db, f, f.subdir)) continue;
    if (kind == 0) {
      ++f.size;
    } else if (kind == 1) {
      const uint16_t to = elsewhere(db, f);
      if (to == f.subdir || taken(db, f, to)) continue;
      f.subdir = to;
    } else {
      char name[9];
      std::snprintf(name, sizeof name, "NEW%05u", i);
      f.set_name(name);
    }
    ++counts[kind];
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: make_diff_pair OLD NEW EMPTY CONFIG\n");
    return 2;
  }
  CoreMeter core;
  Database db, empty;
  if (!bench::build_catalogue(db, core) || !create_tables(empty, core, 1, 1, 1)) {
    std::fprintf(stderr, "make_diff_pair: the catalogues cannot be built\n");
    return 1;
  }
  Settings s;
  s.maxfiles = s.maxdisks = s.maxsubdirs = kLimitMax;
  bool ok = save(argv[1], [&](Stream& out) { return write_database(db, out); });
  unsigned counts[3] = {0, 0, 0};
  change(db, counts);
  std::string why;
  ok = ok && check_invariants(db, &why) &&
       save(argv[2], [&](Stream& out) { return write_database(db, out); }) &&
       save(argv[3], [&](Stream& out) { return write_database(empty, out); }) &&
       save(argv[4], [&](Stream& out) { return write_config(s, out); });
  if (!ok) {
    std::fprintf(stderr, "make_diff_pair: cannot write the files %s\n", why.c_str());
    return 1;
  }
  std::printf("%u %u %u\n", counts[0], counts[1], counts[2]);
  return 0;
}
