#include "export/export_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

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

bool write_files(const LoadedTables& t, ExportFormat format, Output& o) {
  o.header({"disk", "path", "name", "ext", "size", "date", "time", "category", "comment"});
  // Every disk's name and every path, made once for all their files.
  std::vector<std::string> disks, paths;
  for (const Owned<DiskRec>& d : t.disks) disks.push_back(encoded(format, disk_name(*d)));
  for (size_t k = 0; k < t.paths.size(); ++k)
    paths.push_back(encoded(format, path_of(t, static_cast<uint16_t>(k))));
  for (const Owned<FileRec>& rec : t.files) {
    const FileRec& f = *rec;
    append_file_record(o.row(), format, {}, disks[f.disk], paths[f.subdir], f);
    if (!o.pass()) return false;
  }
  return o.finish();
}

bool write_disks(const LoadedTables& t, Output& o) {
  o.header({"name", "free", "total", "files", "subdirectories", "indexed", "bootable"});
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
    r.end();
    if (!o.pass()) return false;
  }
  return o.finish();
}

// The copies of one file: the same name, extension, size, date and time,
// on more than one disk.
struct Group {
  size_t begin = 0, end = 0;  // into the files sorted by their key
  int64_t wasted = 0;         // the bytes of every copy but one
};

// A file's key (name, extension, size, date, time) packed for sorting.
// The names count up to their terminators (what a file holds after one is
// no part of the name) and compare byte by byte as unsigned values, which
// the big-endian packing keeps.
struct FileKey {
  uint64_t name = 0;   // the first eight bytes
  uint32_t ext = 0;    // the extension's three bytes
  uint32_t size = 0;   // unsigned, as the catalogue's sizes are
  uint32_t stamp = 0;  // date, then time
  uint32_t file = 0;   // table order within one key

  bool same(const FileKey& k) const {
    return name == k.name && ext == k.ext && size == k.size && stamp == k.stamp;
  }
  bool operator<(const FileKey& k) const {
    if (name != k.name) return name < k.name;
    if (ext != k.ext) return ext < k.ext;
    if (size != k.size) return size < k.size;
    if (stamp != k.stamp) return stamp < k.stamp;
    return file < k.file;
  }
};

// The bytes of a terminated field, up to its terminator or its end, as a
// big-endian number of `n` bytes.
template <size_t N>
uint64_t packed(const std::array<char, N>& field, size_t from, size_t n) {
  uint64_t v = 0;
  bool ended = false;
  for (size_t i = 0; i < from + n; ++i) {
    ended = ended || i >= N || field[i] == '\0';
    if (i >= from) v = v << 8 | (ended ? 0 : static_cast<uint8_t>(field[i]));
  }
  return v;
}

FileKey key_of(const FileRec& f, uint32_t file) {
  FileKey k;
  k.name = packed(f.name, 0, 8);
  k.ext = static_cast<uint32_t>(packed(f.ext, 0, 3));
  k.size = static_cast<uint32_t>(f.size);
  k.stamp = uint32_t{f.date} << 16 | f.time;
  k.file = file;
  return k;
}

// The files in the order of their keys (table order within one key), and
// the groups among them, most bytes wasted first (key order within equal
// bytes).
std::vector<Group> find_duplicates(const LoadedTables& t, std::vector<uint32_t>& order) {
  std::vector<FileKey> keys(t.files.size());
  for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = key_of(*t.files[i], i);
  std::sort(keys.begin(), keys.end());
  order.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].file;
  std::vector<Group> groups;
  for (size_t begin = 0, end; begin < keys.size(); begin = end) {
    const FileRec& first = *t.files[keys[begin].file];
    bool other_disk = false;
    for (end = begin + 1; end < keys.size() && keys[end].same(keys[begin]); ++end)
      other_disk = other_disk || t.files[keys[end].file]->disk != first.disk;
    if (other_disk)
      groups.push_back(
          Group{begin, end, int64_t{keys[begin].size} * static_cast<int64_t>(end - begin - 1)});
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const Group& a, const Group& b) { return a.wasted > b.wasted; });
  return groups;
}

void group_fields(RecordBuilder& r, const FileRec& f, const Group& g) {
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
bool write_duplicates(const LoadedTables& t, ExportFormat format, Output& o) {
  std::vector<uint32_t> order;
  const std::vector<Group> groups = find_duplicates(t, order);
  o.header({"group", "name", "ext", "size", "date", "time", "copies", "wasted", "disk", "path"});
  RecordBuilder& r = o.fields();
  std::string places;
  RecordBuilder place(ExportFormat::kJson, places);
  for (size_t n = 0; n < groups.size(); ++n) {
    const Group& g = groups[n];
    const FileRec& first = *t.files[order[g.begin]];
    if (format == ExportFormat::kCsv) {
      for (size_t i = g.begin; i < g.end; ++i) {
        const FileRec& f = *t.files[order[i]];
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
        const FileRec& f = *t.files[order[i]];
        if (i > g.begin) places.push_back(',');
        place.begin();
        place.text("disk", disk_name(*t.disks[f.disk]));
        place.text("path", path_of(t, f.subdir));
        places.push_back('}');  // nested: no line end
      }
      places.push_back(']');
      r.begin();
      group_fields(r, first, g);
      r.raw("places", places);
      r.end();
    }
    if (!o.pass()) return false;
  }
  return o.finish();
}

}  // namespace

bool write_report(const LoadedTables& t, ExportReport report, ExportFormat format, Writer& out) {
  Output o(format, out);
  switch (report) {
    case ExportReport::kFiles:
      return write_files(t, format, o);
    case ExportReport::kDisks:
      return write_disks(t, o);
    case ExportReport::kDuplicates:
      return write_duplicates(t, format, o);
    case ExportReport::kFilesBbs:
      return write_files_bbs(t, out);
  }
  return false;
}

}  // namespace disklore
