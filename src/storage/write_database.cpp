#include "storage/write_database.h"

#include "lineio/stream_io.h"
#include "storage/record_codec.h"

namespace disklore {

namespace {

// A text as the loader reads its line back: up to its first LF and at most
// 254 characters; every other byte, those of 80h and above included, goes
// out as it is. A longer text (the path of a deep tree) or a line feed
// typed into a comment would otherwise leave the rest of the text where the
// loader looks for the next field, and the file would not load again.
std::string_view as_line(std::string_view text) {
  text = text.substr(0, kLineBytes - 1);
  return text.substr(0, text.find('\n'));
}

// A marker, and the text as a line when there is one.
bool put_text(const Text& text, Writer& out) {
  uint8_t marker = text ? kMarkerText : kMarkerNone;
  if (!out.write(&marker, 1)) return false;
  return !text || putln(as_line(*text), out) == 0;
}

bool write_all(const Database& db, Writer& out) {
  if (putln(kDatabaseMagic, out) != 0 || putln(kDatabaseVersion, out) != 0) return false;
  if (!put_word(db.nv, out) || !put_word(db.ns, out) || !put_word(db.nf, out)) return false;
  for (uint16_t d = 0; d < db.nv; ++d) {
    const DiskRec& disk = db.disk(d);
    // The name as the loader reads it back: 11 raw bytes, or fewer ending
    // with an LF (a name that a damaged file gave), so that the fixed part
    // that follows stays where the loader looks for it.
    size_t n = 0;
    while (n < kVolumeNameBytes && disk.name[n++] != '\n') {
    }
    if (!out.write(disk.name.data(), n)) return false;
    DiskFixed fixed = encode_disk_fixed(disk);
    if (!out.write(fixed.data(), fixed.size())) return false;
  }
  for (uint16_t k = 0; k < db.ns; ++k) {
    if (!put_word(db.dirdisk[k], out) || putln(as_line(*db.dirnames[k]), out) != 0) return false;
  }
  for (uint16_t f = 0; f < db.nf; ++f) {
    const FileRec& file = db.file(f);
    FileFixed fixed = encode_file_fixed(file);
    if (!out.write(fixed.data(), fixed.size())) return false;
    if (!put_text(file.comment, out) || !put_text(file.category, out)) return false;
  }
  return true;
}

}  // namespace

bool write_database(const Database& db, Stream& out) {
  Writer w(out);
  bool ok = write_all(db, w);
  return w.drain() && ok;
}

}  // namespace disklore
