// Makes the shelf of the find benchmark: COUNT catalogues of 16,379 files
// each (the benchmark catalogue of bench/lib/catalogue.h), written by the
// program's own database writer into FOLDER as SHELF0000.DIR... The same on
// every run. No file of the shelf is named GAME* but the planted hits: one
// in every 97th catalogue, GAME plus the catalogue's number.
//   make_shelf FOLDER COUNT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database.h"
#include "lib/catalogue.h"
#include "platform/host/drives/host_streams.h"
#include "storage/write_database.h"

using namespace disklore;

int main(int argc, char** argv) {
  const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (argc != 3 || count < 1 || count > 100000) {
    std::fprintf(stderr, "usage: make_shelf FOLDER COUNT\n");
    return 2;
  }
  CoreMeter core;
  Database db;
  if (!bench::build_catalogue(db, core)) {
    std::fprintf(stderr, "make_shelf: the catalogue cannot be built\n");
    return 1;
  }
  for (uint16_t f = 0; f < db.nf; ++f) {
    FileRec& r = db.file(f);
    if (r.name_sv().starts_with("GAME")) r.name[1] = 'X';
  }
  FileRec& planted = db.file(static_cast<uint16_t>(db.nf / 2));
  const auto kept = planted.name;
  for (long k = 0; k < count; ++k) {
    planted.name = kept;
    if (k % 97 == 0) planted.set_name("GAME" + std::to_string(k));
    char name[32];
    std::snprintf(name, sizeof name, "/SHELF%04ld.DIR", k);
    auto out = open_host_file(std::string(argv[1]) + name, OpenMode::kWriteBinary);
    if (!out || !write_database(db, *out) || !out->close()) {
      std::fprintf(stderr, "make_shelf: cannot write %s\n", name);
      return 1;
    }
  }
  return 0;
}
