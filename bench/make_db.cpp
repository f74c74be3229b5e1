// Makes the files of the load, save and print benchmarks: the benchmark
// catalogue of bench/lib/catalogue.h (16,379 files on 70 disks with 600
// subdirectories, comments and categories on about a third of the files)
// written by the program's own database writer, and a configuration file
// whose limits let the program load it. Its texts hold no line feed and
// none is longer than a line of the file, so the file is one that G and W
// turn into the same bytes.
//   make_db DATABASE CONFIG

#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
  // The benchmark catalogue, or the same spread over fewer files.
  const long files = argc == 4 ? std::strtol(argv[3], nullptr, 10) : bench::kFiles;
  if ((argc != 3 && argc != 4) || files < 1 || files > bench::kFiles) {
    std::fprintf(stderr, "usage: make_db DATABASE CONFIG [FILES]\n");
    return 2;
  }
  CoreMeter core;
  Database db;
  std::string why;
  if (!bench::build_catalogue(db, core, static_cast<uint16_t>(files)) ||
      !check_invariants(db, &why)) {
    std::fprintf(stderr, "make_db: the catalogue cannot be built %s\n", why.c_str());
    return 1;
  }
  Settings s;
  s.maxfiles = s.maxdisks = s.maxsubdirs = kLimitMax;
  if (!save(argv[1], [&](Stream& out) { return write_database(db, out); }) ||
      !save(argv[2], [&](Stream& out) { return write_config(s, out); })) {
    std::fprintf(stderr, "make_db: cannot write the files\n");
    return 1;
  }
  return 0;
}
