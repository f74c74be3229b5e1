// Makes the shelf of the find benchmark: COUNT catalogues of 16,379 files
// each (the benchmark catalogue of bench/lib/catalogue.h), written by the
// program's own database writer into FOLDER as SHELF0000.DIR... The same on
// every run. No file of the shelf is named GAME* but the planted hits: one
// in every 97th catalogue, GAME plus the catalogue's number. With "sums",
// each catalogue gets its checksums file beside it, as W writes it: every
// file has all three checksums, the same on every catalogue (the shelf's
// disks are copies of one another) but for every tenth file, whose bytes
// differ from catalogue to catalogue under the same name and stamp.
//   make_shelf FOLDER COUNT [sums]

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database.h"
#include "lib/catalogue.h"
#include "platform/host/drives/host_streams.h"
#include "storage/sum_file.h"
#include "storage/write_database.h"

using namespace disklore;

namespace {

// Checksums that look like a file's, made from two numbers.
Sums made_sums(uint64_t a, uint64_t b) {
  Sums s;
  s.known = Sums::kAll;
  uint64_t x = a * 0x9E3779B97F4A7C15ull + b * 0xBF58476D1CE4E5B9ull + 1;
  auto next = [&] {
    x ^= x >> 31;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 29;
    return static_cast<uint8_t>(x >> 56);
  };
  s.crc32 = static_cast<uint32_t>(x);
  for (uint8_t& c : s.md5) c = next();
  for (uint8_t& c : s.sha1) c = next();
  return s;
}

// The checksums of catalogue `k`'s files into the database's table.
void give_sums(Database& db, long k) {
  for (uint16_t f = 0; f < db.nf; ++f)
    db.sums.set_file(db.file(f), made_sums(f, f % 10 == 0 ? static_cast<uint64_t>(k) + 1 : 0));
}

}  // namespace

int main(int argc, char** argv) {
  const bool sums = argc == 4 && std::string(argv[3]) == "sums";
  const long count = argc == 3 || sums ? std::strtol(argv[2], nullptr, 10) : 0;
  if ((argc != 3 && !sums) || count < 1 || count > 100000) {
    std::fprintf(stderr, "usage: make_shelf FOLDER COUNT [sums]\n");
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
    if (!sums) continue;
    give_sums(db, k);
    auto sum_out =
        open_host_file(sum_file_name(std::string(argv[1]) + name), OpenMode::kWriteBinary);
    if (!sum_out || !write_sums(records_of(db), db.sums, *sum_out) || !sum_out->close()) {
      std::fprintf(stderr, "make_shelf: cannot write the checksums of %s\n", name);
      return 1;
    }
  }
  return 0;
}
