// Writes the file records of a database file as text, one line a file, for
// the print benchmark's sort-and-awk pipeline: the fields the eight sort
// keys compare, in key order, then the packed date and time again for the
// listing's columns. Tab-separated:
//   date time disk subdir name ext size category comment
// where date and time are zero-padded packed numbers, and category and
// comment are "0" when absent and "1" and the text when present (absent
// sorts first). The texts are read 8 bits clean, as the loader reads them.
//   db_records DATABASE > RECORDS

#include <cstdio>
#include <string>
#include <vector>

#include "lineio/stream_io.h"
#include "platform/host/drives/host_streams.h"
#include "storage/record_codec.h"

using namespace disklore;

namespace {

bool read_fixed(Reader& in, uint8_t* out, size_t n) {
  return in.read(out, n) == n;
}

std::string text_field(Reader& in, int marker) {
  if (marker == kMarkerNone) return "0";
  std::string line;
  (void)getln8(in, kLineBytes, &line);
  return "1" + line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: db_records DATABASE\n");
    return 2;
  }
  auto stream = open_host_file(argv[1], OpenMode::kReadBinary);
  if (!stream) return 1;
  Reader in(*stream);
  std::string line;
  if (!getln(in, 20, &line) || !getln(in, 20, &line)) return 1;
  uint16_t nv = get_word(in), ns = get_word(in), nf = get_word(in);
  std::vector<std::string> disks(nv), dirs(ns);
  for (auto& name : disks) {
    uint8_t raw[kVolumeNameBytes];
    DiskFixed fixed;
    if (!read_fixed(in, raw, sizeof raw) || !read_fixed(in, fixed.data(), fixed.size())) return 1;
    name.assign(reinterpret_cast<char*>(raw), sizeof raw);
  }
  for (auto& dir : dirs) {
    get_word(in);
    (void)getln8(in, kLineBytes, &dir);
  }
  std::string out;
  for (uint16_t i = 0; i < nf; ++i) {
    FileFixed fixed;
    if (!read_fixed(in, fixed.data(), fixed.size())) return 1;
    FileRec f;
    decode_file_fixed(fixed, &f);
    std::string comment = text_field(in, in.getc());
    std::string category = text_field(in, in.getc());
    char buf[64];
    std::snprintf(buf, sizeof buf, "%05u\t%05u\t", f.date, f.time);
    out += buf;
    out += disks[f.disk] + "\t" + dirs[f.subdir] + "\t" + std::string(f.name_sv()) + "\t" +
           std::string(f.ext_sv()) + "\t" + std::to_string(f.size) + "\t" + category + "\t" +
           comment + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
