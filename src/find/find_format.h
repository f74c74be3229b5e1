#pragma once
// How the find writes one hit: the F listing's file line after the
// catalogue's path, or the export's file record with a catalogue field
// first.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/database.h"
#include "find/find_options.h"
#include "lineio/text_writer.h"
#include "platform/screen_text.h"
#include "platform/sums.h"
#include "reports/listing_layout.h"

namespace disklore {

// A stream into a string; on a terminal, the texts from outside go in as
// the screen shows them.
class StringStream : public Stream {
 public:
  StringStream(bool shown, ScreenCharset charset) : shown_(shown), charset_(charset) {}
  size_t read(void*, size_t) override { return 0; }
  // The find's lines hold no line end of their own: on a terminal every
  // byte shows as the screen shows it, as on the CON device.
  size_t write(const void* b, size_t n) override { return write_outside(b, n); }
  size_t write_outside(const void* b, size_t n) override;
  bool flush() override { return true; }
  bool close() override { return true; }
  std::string text;

 private:
  bool shown_;
  ScreenCharset charset_;
};

// The header of the output: the listing's column titles after
// "Catalogue", or the CSV names; none for JSON.
std::string find_header(FindFormat format);

// Writes the hits of one catalogue, the disks' and paths' fields made once
// for all their files.
class HitWriter {
 public:
  HitWriter(FindFormat format, bool shown, ScreenCharset charset);
  // The catalogue the next hits are of, by its path and tables; with
  // `keep`, the fields of its disks and paths are made once for all its
  // hits.
  void catalogue(const std::string& path, const Database& db, bool keep = true);
  // Appends the hit's line or record to `out`; `stamp` as the selection
  // decoded it. A record ends in the file's checksums, `sums` (none when
  // its catalogue's checksums file was not read or has none for it).
  void hit(std::string& out, uint16_t file, const FileStamp& stamp, const Sums* sums = nullptr);

 private:
  const std::string& field(std::vector<std::optional<std::string>>& cache, size_t at,
                           std::string_view bytes);
  FindFormat format_;
  bool shown_;
  ScreenCharset charset_;
  const Database* db_ = nullptr;
  std::string lead_;  // the catalogue's field, or its path and blanks
  bool keep_ = true;
  std::vector<std::optional<std::string>> disks_, paths_;
  StringStream line_;
  TextWriter writer_;
  ListingLine piece_;
};

}  // namespace disklore
