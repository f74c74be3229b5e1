// Makes the database of the volume listing benchmark: a given number of
// disks (16379 unless told), one file on each, free space in a scattered
// order; and a configuration file whose limits let the program load it.
//   make_volumes DATABASE CONFIG [DISKS]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database.h"
#include "platform/host/drives/host_streams.h"
#include "storage/config_file.h"
#include "storage/write_database.h"

using namespace disklore;

namespace {

bool build(Database& db, CoreMeter& core, uint16_t disks) {
  if (!create_tables(db, core, disks, disks, 1)) return false;
  char buf[16];
  for (uint16_t d = 0; d < disks; ++d) {
    auto disk = make_owned<DiskRec>(core);
    auto rec = make_owned<FileRec>(core);
    if (!disk || !rec) return false;
    std::snprintf(buf, sizeof buf, "V%05u", d);
    disk->set_name(pad_name(buf));
    disk->total = 1457664;
    disk->free = d * 7919u % 1457664u;
    disk->nfiles = 1;
    disk->indexed = static_cast<uint16_t>((1990 - 1980) * 512 + 1 * 32 + 1 + d % 28);
    disk->bootable = d % 10 == 0 ? 'Y' : 'N';
    db.disktab[db.nv++] = std::move(disk);
    rec->set_name("README");
    rec->disk = d;
    db.fileorder[db.nf] = db.nf;
    db.filetab[db.nf++] = std::move(rec);
  }
  return true;
}

bool save(const std::string& path, bool (*write)(Stream&, const void*), const void* what) {
  auto out = open_host_file(path, OpenMode::kWriteBinary);
  if (!out) return false;
  bool ok = write(*out, what);
  return out->close() && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_volumes DATABASE CONFIG [DISKS]\n");
    return 2;
  }
  long disks = argc > 3 ? std::strtol(argv[3], nullptr, 10) : kLimitMax;
  if (disks < 1 || disks > kLimitMax) disks = kLimitMax;
  CoreMeter core;
  Database db;
  if (!build(db, core, static_cast<uint16_t>(disks))) return 1;
  Settings s;
  s.maxfiles = s.maxdisks = s.maxsubdirs = kLimitMax;
  auto put_db = [](Stream& out, const void* p) {
    return write_database(*static_cast<const Database*>(p), out);
  };
  auto put_cnf = [](Stream& out, const void* p) {
    return write_config(*static_cast<const Settings*>(p), out);
  };
  if (!save(argv[1], put_db, &db) || !save(argv[2], put_cnf, &s)) {
    std::fprintf(stderr, "make_volumes: cannot write the files\n");
    return 1;
  }
  return 0;
}
