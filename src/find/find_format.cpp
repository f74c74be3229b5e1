#include "find/find_format.h"

#include "export/export_fields.h"
#include "export/export_text.h"

namespace disklore {

size_t StringStream::write_outside(const void* b, size_t n) {
  const std::string_view bytes(static_cast<const char*>(b), n);
  if (shown_)
    text += screen_text(bytes, charset_);
  else
    text += bytes;
  return n;
}

std::string find_header(FindFormat format) {
  switch (format) {
    case FindFormat::kListing:
      return std::string("Catalogue") + kDirlistColumns;
    case FindFormat::kCsv:
      return std::string("catalogue,") + kFileRecordHeader + "\r\n";
    case FindFormat::kJson:
      break;
  }
  return std::string();
}

HitWriter::HitWriter(FindFormat format, bool shown, ScreenCharset charset)
    : format_(format), shown_(shown), charset_(charset), line_(shown, charset), writer_(line_) {}

void HitWriter::catalogue(const std::string& path, const Database& db, bool keep) {
  db_ = &db;
  keep_ = keep;
  lead_.clear();
  switch (format_) {
    case FindFormat::kListing:
      lead_ = shown_ ? screen_host_text(path, charset_) : path;
      lead_ += "  ";
      break;
    case FindFormat::kCsv:
      append_csv_host_field(lead_, path);
      lead_ += ',';
      break;
    case FindFormat::kJson:
      lead_ = "\"catalogue\":";
      append_json_host_string(lead_, path);
      lead_ += ',';
      break;
  }
  disks_.assign(keep ? db.nv : 1, std::nullopt);
  paths_.assign(keep ? db.ns : 1, std::nullopt);
}

const std::string& HitWriter::field(std::vector<std::optional<std::string>>& cache, size_t at,
                                    std::string_view bytes) {
  std::optional<std::string>& f = cache[keep_ ? at : 0];
  if (!f || !keep_) {
    f.emplace();
    if (format_ == FindFormat::kCsv)
      append_csv_field(*f, bytes);
    else
      append_json_string(*f, bytes);
  }
  return *f;
}

namespace {

// A disk's name without the blanks that fill it out to 11 characters, and
// a path with the root as "\", as the export gives them.
std::string_view trimmed(std::string_view n) {
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

}  // namespace

void HitWriter::hit(std::string& out, uint16_t file, const FileStamp& stamp, const Sums* sums) {
  const Database& db = *db_;
  const FileRec& f = db.file(file);
  if (format_ != FindFormat::kListing) {
    const std::string& disk = field(disks_, f.disk, trimmed(db.disk(f.disk).name_sv()));
    const std::string& path =
        field(paths_, f.subdir,
              f.subdir == 0 ? std::string_view("\\") : std::string_view(*db.dirnames[f.subdir]));
    const ExportFormat format =
        format_ == FindFormat::kCsv ? ExportFormat::kCsv : ExportFormat::kJson;
    append_file_record(out, format, lead_, disk, path, f);
    append_sum_fields(out, format, sums);
    return;
  }
  // The F listing's line, with its comment and category on it.
  line_.text.clear();
  writer_.clear_error();
  write_file_line(
      writer_,
      FileLineText{f.name_sv(), f.ext_sv(), db.disk(f.disk).name_sv(), *db.dirnames[f.subdir]},
      static_cast<uint32_t>(f.size), stamp);
  auto piece = [&](std::string_view open, std::string_view text, std::string_view close) {
    piece_.clear();
    piece_.own(open);
    piece_.outside(text);
    piece_.own(close);
    piece_.write(writer_);
  };
  if (f.comment) piece("  ", *f.comment, "");
  if (f.category) piece("  (", *f.category, ")");
  out += lead_;
  out += line_.text;
  out += '\n';
}

}  // namespace disklore
