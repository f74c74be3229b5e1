// Makes the shelf of the DAT benchmark: COUNT catalogues of 16,379 files
// each (the benchmark catalogue of bench/lib/catalogue.h), written by the
// program's own database writer into FOLDER as SHELF0000.DIR..., each with
// its checksums beside it (SHELF0000.DIR.SUM: one line a disk's image and
// one a file), and a DAT in the XML form of about 20 MB, FOLDER/games.dat:
// a set of two entries for every 40th file of every catalogue, with
// that file's size and checksums, and sets nothing on the shelf is until
// the DAT holds 20 MB. Every catalogue holds the same names, so the DAT's
// names are also those of files with other checksums in the other
// catalogues. Prints one SHA-1 the DAT holds. The same on every run.
//   make_dat_shelf FOLDER COUNT

#include <cinttypes>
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

constexpr size_t kDatBytes = size_t{20} << 20;

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// The checksums of file `f` of catalogue `k`, as lower-case hex.
struct Hex {
  char crc[9], md5[33], sha1[41];
};
Hex sums_of(uint64_t k, uint64_t f) {
  Hex h;
  const uint64_t seed = k << 20 | f;
  std::snprintf(h.crc, sizeof h.crc, "%08" PRIx32, static_cast<uint32_t>(mix(seed)));
  std::snprintf(h.md5, sizeof h.md5, "%016" PRIx64 "%016" PRIx64, mix(seed + 1), mix(seed + 2));
  std::snprintf(h.sha1, sizeof h.sha1, "%016" PRIx64 "%016" PRIx64 "%08" PRIx32, mix(seed + 3),
                mix(seed + 4), static_cast<uint32_t>(mix(seed + 5)));
  return h;
}

std::string file_name(const FileRec& r) {
  std::string n(r.name_sv());
  if (!r.ext_sv().empty()) n.append(1, '.').append(r.ext_sv());
  return n;
}

bool put(const std::string& path, const std::string& bytes) {
  auto out = open_host_file(path, OpenMode::kWriteBinary);
  return out && out->write(bytes.data(), bytes.size()) == bytes.size() && out->close();
}

Sums binary(const Hex& h) {
  Sums s;
  if (!parse_sum_hex(h.crc, SumKind::kCrc32, &s) || !parse_sum_hex(h.md5, SumKind::kMd5, &s) ||
      !parse_sum_hex(h.sha1, SumKind::kSha1, &s))
    std::abort();
  return s;
}

// The checksums of catalogue `k`'s files and of an image for each disk,
// written by the program's own writer of the .SUM file.
bool write_sum_file(Database& db, uint64_t k, const std::string& path) {
  db.sums.clear();
  for (uint16_t d = 0; d < db.nv; ++d)
    db.sums.set_images(db.disk(d), DiskImages{ImageSums{"disk" + std::to_string(d) + ".img",
                                                        1474560, binary(sums_of(k, 0xF0000 + d))}});
  for (uint16_t f = 0; f < db.nf; ++f) db.sums.set_file(db.file(f), binary(sums_of(k, f)));
  auto out = open_host_file(path, OpenMode::kWriteBinary);
  return out && write_sums(records_of(db), db.sums, *out) && out->close();
}

void rom(std::string& dat, const std::string& name, uint64_t size, const Hex& h) {
  dat += "\t\t<rom name=\"" + name + "\" size=\"" + std::to_string(size) + "\" crc=\"" + h.crc +
         "\" md5=\"" + h.md5 + "\" sha1=\"" + h.sha1 + "\"/>\n";
}

}  // namespace

int main(int argc, char** argv) {
  const long count = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 0;
  if (argc != 3 || count < 1 || count > 10000) {
    std::fprintf(stderr, "usage: make_dat_shelf FOLDER COUNT\n");
    return 2;
  }
  const std::string folder = argv[1];
  CoreMeter core;
  Database db;
  if (!bench::build_catalogue(db, core)) {
    std::fprintf(stderr, "make_dat_shelf: the catalogue cannot be built\n");
    return 1;
  }
  std::string dat =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
      "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
      "<datafile>\n\t<header>\n\t\t<name>Bench Shelf</name>\n\t</header>\n";
  dat.reserve(kDatBytes + 4096);
  std::string one_sha1;
  for (long k = 0; k < count; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/SHELF%04ld.DIR", k);
    auto out = open_host_file(folder + name, OpenMode::kWriteBinary);
    if (!out || !write_database(db, *out) || !out->close() ||
        !write_sum_file(db, static_cast<uint64_t>(k), folder + name + ".SUM")) {
      std::fprintf(stderr, "make_dat_shelf: cannot write %s\n", name);
      return 1;
    }
    for (uint16_t f = 0; f + 40 < db.nf; f += 80) {
      dat += "\t<game name=\"Shelf " + std::to_string(k) + " set " + std::to_string(f) + "\">\n";
      for (uint16_t g : {f, static_cast<uint16_t>(f + 40)}) {
        const Hex h = sums_of(static_cast<uint64_t>(k), g);
        if (one_sha1.empty()) one_sha1 = h.sha1;
        rom(dat, file_name(db.file(g)), db.file(g).size, h);
      }
      dat += "\t</game>\n";
    }
  }
  for (uint64_t m = 0; dat.size() < kDatBytes; ++m) {
    dat += "\t<game name=\"Missing set " + std::to_string(m) + "\">\n";
    rom(dat, "MISSING" + std::to_string(m) + ".BIN", 1000 + m, sums_of(1u << 30, m));
    rom(dat, "MISSING" + std::to_string(m) + ".TXT", 10 + m, sums_of(1u << 31, m));
    dat += "\t</game>\n";
  }
  dat += "</datafile>\n";
  if (!put(folder + "/games.dat", dat)) {
    std::fprintf(stderr, "make_dat_shelf: cannot write games.dat\n");
    return 1;
  }
  std::printf("%s\n", one_sha1.c_str());
  return 0;
}
