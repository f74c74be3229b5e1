#pragma once
// The fields of a record in one of the export formats: a CSV row or a JSON
// object, built in a string and closed with the format's line end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "database/records.h"
#include "export/export_report.h"
#include "platform/sums.h"

namespace disklore {

// The packed date as "YYYY-MM-DD" and the packed time as "HH:MM:SS";
// none when they are not a real date or time of day.
std::optional<std::string> iso_date(uint16_t packed);
std::optional<std::string> iso_time(uint16_t packed);

// The same written at `p` (10 and 8 bytes); false, nothing written, when
// they are no real date or time.
bool put_iso_date(char* p, uint16_t packed);
bool put_iso_time(char* p, uint16_t packed);

// The record of one file of the files report (disk, path, name, ext, size,
// date, time, category, comment), appended to `out` in one piece. `lead`
// goes first: fields already in the format with their keys and the
// separator after them (the find's catalogue), or nothing; `disk` and
// `path` are fields already in the format, made once for all their files.
// The find writes its records with it too.
void append_file_record(std::string& out, ExportFormat format, std::string_view lead,
                        std::string_view disk, std::string_view path, const FileRec& f);

// The same record with its three checksums (as append_sum_fields adds
// them) written at `p`, into room of most_file_record bytes; the end of
// what it wrote. The export's files report writes its records with it.
size_t most_file_record(ExportFormat format, std::string_view lead, std::string_view disk,
                        std::string_view path, const FileRec& f);
char* put_file_record(char* p, ExportFormat format, std::string_view lead, std::string_view disk,
                      std::string_view path, const FileRec& f, const Sums* sums);

// The CSV header line of the files report, after the lead's own names:
// the record's fields, then the three of append_sum_fields.
inline constexpr char kFileRecordHeader[] =
    "disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1";

// Adds a file's three checksums (crc32, md5, sha1, lower-case hex; empty
// in CSV and null in JSON when unknown, and all three so without `sums`)
// to the record that ends `out`, before its line end.
void append_sum_fields(std::string& out, ExportFormat format, const Sums* sums);

class RecordBuilder {
 public:
  RecordBuilder(ExportFormat format, std::string& out) : format_(format), out_(out) {}
  void begin();
  // A text of the catalogue; none is an absent one.
  void text(std::string_view key, std::optional<std::string_view> bytes);
  // A text of the export's own making (dates, times), ASCII.
  void plain(std::string_view key, std::optional<std::string_view> ascii);
  void number(std::string_view key, int64_t n);
  // A number, or none: empty in CSV, null in JSON.
  void optional_number(std::string_view key, std::optional<uint64_t> n);
  void flag(std::string_view key, bool yes);
  // A field already in the format (a text made once for many records, an
  // array of objects in JSON).
  void raw(std::string_view key, std::string_view field);
  void end();

 private:
  void next(std::string_view key);
  static constexpr size_t kMaxKey = 28;  // the longest key written in one piece
  ExportFormat format_;
  std::string& out_;
  bool first_ = true;
};

}  // namespace disklore
