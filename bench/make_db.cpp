// Makes the files of the load and save benchmark: a database of a given
// number of files (16379 unless told) on 100 disks with five subdirectories
// each, comments on every third file, written by the program's own writer;
// and a configuration file whose limits let the program load it.
//   make_db DATABASE CONFIG [FILES]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database.h"
#include "platform/drives/host_streams.h"
#include "storage/config_file.h"
#include "storage/write_database.h"

using namespace disklore;

namespace {

constexpr uint16_t kDisks = 100;
constexpr uint16_t kSubdirsPerDisk = 5;

bool build(Database& db, CoreMeter& core, uint16_t files) {
  const uint16_t subdirs = kDisks * kSubdirsPerDisk + 1;
  if (!create_tables(db, core, files, kDisks, subdirs)) return false;
  char buf[64];
  for (uint16_t d = 0; d < kDisks; ++d) {
    auto disk = make_owned<DiskRec>(core);
    std::snprintf(buf, sizeof buf, "DISK%03u", d);
    disk->set_name(pad_name(buf));
    disk->total = 1457664;
    disk->free = 1024u * d;
    disk->nsubdirs = kSubdirsPerDisk;
    disk->indexed = static_cast<uint16_t>((1990 - 1980) * 512 + 1 * 32 + 1 + d % 28);
    disk->bootable = d % 10 == 0 ? 'Y' : 'N';
    db.disktab[db.nv++] = std::move(disk);
    for (uint16_t k = 0; k < kSubdirsPerDisk; ++k) {
      std::snprintf(buf, sizeof buf, "\\PROJECTS\\PART%u", k);
      db.dirdisk[db.ns] = d;
      db.dirnames[db.ns++] = make_text(core, buf);
    }
  }
  for (uint16_t f = 0; f < files; ++f) {
    auto rec = make_owned<FileRec>(core);
    const uint16_t d = static_cast<uint16_t>(f % kDisks);
    const uint16_t k = static_cast<uint16_t>(f / kDisks % (kSubdirsPerDisk + 1));
    std::snprintf(buf, sizeof buf, "F%05u", f);
    rec->set_name(buf);
    rec->set_ext(f % 2 ? "DAT" : "TXT");
    rec->date = static_cast<uint16_t>((1988 - 1980) * 512 + 5 * 32 + 1 + f % 28);
    rec->time = static_cast<uint16_t>(f % 24 * 2048 + f % 60 * 32);
    rec->size = static_cast<int32_t>(f * 37u % 360000u);
    rec->disk = d;
    rec->subdir = k == 0 ? 0 : static_cast<uint16_t>(1 + d * kSubdirsPerDisk + (k - 1));
    if (f % 3 == 0) {
      std::snprintf(buf, sizeof buf, "Notes on file %u, kept with the catalogue", f);
      rec->comment = make_text(core, buf);
    }
    db.disk(d).nfiles++;
    db.fileorder[db.nf] = db.nf;
    db.filetab[db.nf++] = std::move(rec);
  }
  std::string why;
  if (!check_invariants(db, &why)) {
    std::fprintf(stderr, "make_db: %s\n", why.c_str());
    return false;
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
    std::fprintf(stderr, "usage: make_db DATABASE CONFIG [FILES]\n");
    return 2;
  }
  long files = argc > 3 ? std::strtol(argv[3], nullptr, 10) : kLimitMax;
  if (files < 1 || files > kLimitMax) files = kLimitMax;
  CoreMeter core;
  Database db;
  if (!build(db, core, static_cast<uint16_t>(files))) return 1;
  Settings s;
  s.maxfiles = s.maxdisks = s.maxsubdirs = kLimitMax;
  auto put_db = [](Stream& out, const void* p) {
    return write_database(*static_cast<const Database*>(p), out);
  };
  auto put_cnf = [](Stream& out, const void* p) {
    return write_config(*static_cast<const Settings*>(p), out);
  };
  if (!save(argv[1], put_db, &db) || !save(argv[2], put_cnf, &s)) {
    std::fprintf(stderr, "make_db: cannot write the files\n");
    return 1;
  }
  return 0;
}
