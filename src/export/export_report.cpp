#include "export/export_report.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "export/copy_groups.h"
#include "export/export_fields.h"
#include "export/export_text.h"
#include "export/files_bbs.h"

namespace disklore {

namespace {

// A disk's name without the blanks that fill it out to 11 characters.
std::string_view disk_name(const DiskRec& d) {
  std::string_view n(d.name.data());
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

std::string_view path_of(const LoadedTables& t, uint16_t subdir) {
  return subdir == 0 ? std::string_view("\\") : std::string_view(*t.paths[subdir]);
}

std::optional<std::string_view> view(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

// Collects records and hands them to the writer in large pieces.
class Output {
 public:
  Output(ExportFormat format, Writer& out) : format_(format), out_(out), fields_(format, row_) {}
  void header(std::initializer_list<std::string_view> keys) {
    if (format_ != ExportFormat::kCsv) return;
    bool first = true;
    for (std::string_view k : keys) {
      if (!first) row_.push_back(',');
      first = false;
      row_ += k;
    }
    row_ += "\r\n";
  }
  RecordBuilder& fields() { return fields_; }
  std::string& row() { return row_; }
  // Passes the records on once enough of them are together.
  bool pass(bool last = false) {
    if (!last && row_.size() < kPiece) return true;
    bool ok = out_.write(row_.data(), row_.size());
    row_.clear();
    return ok;
  }
  bool finish() { return pass(true) && out_.drain(); }

 private:
  static constexpr size_t kPiece = size_t{32} * 1024;
  ExportFormat format_;
  Writer& out_;
  std::string row_;
  RecordBuilder fields_;
};

// A text as a field of the format, for the texts that many records share.
std::string encoded(ExportFormat format, std::string_view bytes) {
  std::string field;
  if (format == ExportFormat::kCsv)
    append_csv_field(field, bytes);
  else
    append_json_string(field, bytes);
  return field;
}

// The files report's records, written straight into a buffer in one piece
// each, which goes to the stream whole whenever the next record might not
// fit: no copy through a writer's buffer. As large as a pipe holds: a
// larger write to a pipe waits for its reader where the export could be
// making the next records.
class RecordBuffer {
 public:
  explicit RecordBuffer(Stream& out) : out_(out) {}
  // Room for `most` bytes at the end of the buffer, none when no buffer
  // could hold them or the output failed.
  char* room(size_t most) {
    if (most > kSize) return nullptr;
    if (kSize - len_ < most && !flush()) return nullptr;
    return buf_.get() + len_;
  }
  void used(const char* end) { len_ = static_cast<size_t>(end - buf_.get()); }
  bool write(std::string_view bytes) {
    if (bytes.size() > kSize - len_ && !flush()) return false;
    if (bytes.size() > kSize) return put(bytes.data(), bytes.size());
    std::memcpy(buf_.get() + len_, bytes.data(), bytes.size());
    len_ += bytes.size();
    return true;
  }
  bool flush() {
    const bool ok = put(buf_.get(), len_);
    len_ = 0;
    return ok;
  }

 private:
  bool put(const char* bytes, size_t n) {
    failed_ = failed_ || (n > 0 && out_.write(bytes, n) != n);
    return !failed_;
  }
  static constexpr size_t kSize = size_t{64} * 1024;
  Stream& out_;
  std::unique_ptr<char[]> buf_ = std::make_unique_for_overwrite<char[]>(kSize);
  size_t len_ = 0;
  bool failed_ = false;
};

bool write_files(const LoadedTables& t, const SumTable& sums, ExportFormat format, Stream& out) {
  RecordBuffer records(out);
  if (format == ExportFormat::kCsv)
    records.write("disk,path,name,ext,size,date,time,category,comment,crc32,md5,sha1\r\n");
  // Every disk's name and every path, made once for all their files.
  std::vector<std::string> disks, paths;
  for (const Owned<DiskRec>& d : t.disks) disks.push_back(encoded(format, disk_name(*d)));
  for (size_t k = 0; k < t.paths.size(); ++k)
    paths.push_back(encoded(format, path_of(t, static_cast<uint16_t>(k))));
  std::string large;  // a record larger than the whole buffer
  for (const Owned<FileRec>& rec : t.files) {
    const FileRec& f = *rec;
    const std::string_view disk = disks[f.disk], path = paths[f.subdir];
    const size_t most = most_file_record(format, {}, disk, path, f);
    if (char* p = records.room(most)) {
      records.used(put_file_record(p, format, {}, disk, path, f, sums.file(f)));
      continue;
    }
    large.resize(most);
    const char* end = put_file_record(large.data(), format, {}, disk, path, f, sums.file(f));
    if (!records.write(std::string_view(large.data(), static_cast<size_t>(end - large.data()))))
      return false;
  }
  return records.flush();
}

bool write_disks(const LoadedTables& t, const SumTable& sums, Output& o) {
  o.header({"name", "free", "total", "files", "subdirectories", "indexed", "bootable", "image",
            "image_size", "image_crc32", "image_md5", "image_sha1"});
  RecordBuilder& r = o.fields();
  for (const Owned<DiskRec>& rec : t.disks) {
    const DiskRec& d = *rec;
    r.begin();
    r.text("name", disk_name(d));
    r.number("free", d.free);
    r.number("total", d.total);
    r.number("files", d.nfiles);
    r.number("subdirectories", d.nsubdirs);
    r.plain("indexed", view(iso_date(d.indexed)));
    r.flag("bootable", d.bootable == 'Y');
    const DiskImages& images = sums.images(d);
    const ImageSums* image = images.empty() ? nullptr : &images.front();
    r.text("image", image ? std::optional<std::string_view>(image->name) : std::nullopt);
    r.optional_number("image_size", image ? std::optional<uint64_t>(image->size) : std::nullopt);
    for (const auto& [key, kind] :
         {std::pair{"image_crc32", SumKind::kCrc32}, std::pair{"image_md5", SumKind::kMd5},
          std::pair{"image_sha1", SumKind::kSha1}}) {
      const std::string hex = image ? sum_hex(image->sums, kind) : std::string();
      r.plain(key, hex.empty() ? std::nullopt : std::optional<std::string_view>(hex));
    }
    r.end();
    if (!o.pass()) return false;
  }
  return o.finish();
}

// The files in groups of copies (copy_groups.h), each copy's `order` its
// place in the table; a file with a SHA-1 is its bytes, as in the find.
std::vector<CopyGroup> find_duplicates(const LoadedTables& t, const SumTable& sums,
                                       std::vector<KeyedCopy>& copies) {
  copies.resize(t.files.size());
  Sha1Numbers sha1s;
  for (uint32_t i = 0; i < copies.size(); ++i) {
    const FileRec& f = *t.files[i];
    copies[i].key = copy_key(f);
    const Sums* s = sums.file(f);
    if (s && s->has(Sums::kSha1)) copies[i].key.sha1 = sha1s.number(s->sha1);
    copies[i].order = i;
    copies[i].disk = f.disk;
    copies[i].subdir = f.subdir;
  }
  return group_copies(copies);
}

void group_fields(RecordBuilder& r, const FileRec& f, const CopyGroup& g) {
  r.text("name", f.name_sv());
  r.text("ext", f.ext_sv());
  r.number("size", static_cast<uint32_t>(f.size));
  r.plain("date", view(iso_date(f.date)));
  r.plain("time", view(iso_time(f.time)));
  r.number("copies", static_cast<int64_t>(g.end - g.begin));
  r.number("wasted", g.wasted);
}

// CSV: one row for every copy, the group's number and fields repeated;
// JSON: one object for every group, its copies in "places".
// JSON gives each group's same_bytes, as the find does.
bool write_duplicates(const LoadedTables& t, const SumTable& sums, ExportFormat format, Output& o) {
  std::vector<KeyedCopy> copies;
  const std::vector<CopyGroup> groups = find_duplicates(t, sums, copies);
  o.header({"group", "name", "ext", "size", "date", "time", "copies", "wasted", "disk", "path"});
  RecordBuilder& r = o.fields();
  std::string places;
  RecordBuilder place(ExportFormat::kJson, places);
  for (size_t n = 0; n < groups.size(); ++n) {
    const CopyGroup& g = groups[n];
    const FileRec& first = *t.files[copies[g.begin].order];
    if (format == ExportFormat::kCsv) {
      for (size_t i = g.begin; i < g.end; ++i) {
        const FileRec& f = *t.files[copies[i].order];
        r.begin();
        r.number("group", static_cast<int64_t>(n + 1));
        group_fields(r, first, g);
        r.text("disk", disk_name(*t.disks[f.disk]));
        r.text("path", path_of(t, f.subdir));
        r.end();
      }
    } else {
      places.clear();
      places.push_back('[');
      for (size_t i = g.begin; i < g.end; ++i) {
        const FileRec& f = *t.files[copies[i].order];
        if (i > g.begin) places.push_back(',');
        place.begin();
        place.text("disk", disk_name(*t.disks[f.disk]));
        place.text("path", path_of(t, f.subdir));
        places.push_back('}');  // nested: no line end
      }
      places.push_back(']');
      r.begin();
      group_fields(r, first, g);
      r.raw("same_bytes", g.same_bytes ? "true" : "false");
      r.raw("places", places);
      r.end();
    }
    if (!o.pass()) return false;
  }
  return o.finish();
}

}  // namespace

bool write_report(const LoadedTables& t, const SumTable& sums, ExportReport report,
                  ExportFormat format, Stream& out) {
  if (report == ExportReport::kFiles) return write_files(t, sums, format, out);
  Writer w(out);
  Output o(format, w);
  switch (report) {
    case ExportReport::kFiles:
      break;
    case ExportReport::kDisks:
      return write_disks(t, sums, o);
    case ExportReport::kDuplicates:
      return write_duplicates(t, sums, format, o);
    case ExportReport::kFilesBbs:
      return write_files_bbs(t, w);
  }
  return false;
}

}  // namespace disklore
