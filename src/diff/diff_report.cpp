#include "diff/diff_report.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>

#include "export/export_fields.h"
#include "lineio/text_writer.h"
#include "platform/clock.h"
#include "reports/listing_layout.h"

namespace disklore {

namespace {

struct KindText {
  std::string_view sign, name, counted;
};

// Indexed by ChangeKind.
constexpr std::array<KindText, kChangeKinds> kKinds{{
    {"++", "disk-added", "added"},
    {"--", "disk-removed", "removed"},
    {">>", "disk-renamed", "renamed"},
    {"~~", "disk-changed", "changed"},
    {"+", "added", "added"},
    {"-", "removed", "removed"},
    {"~", "changed", "changed"},
    {"*", "commented", "commented"},
    {">", "moved", "moved"},
}};

const KindText& kind_text(ChangeKind k) {
  return kKinds[static_cast<size_t>(k)];
}

bool is_disk_change(ChangeKind k) {
  return k == ChangeKind::kDiskAdded || k == ChangeKind::kDiskRemoved ||
         k == ChangeKind::kDiskRenamed || k == ChangeKind::kDiskChanged;
}

// A disk's name without the blanks that fill it out to 11 characters.
std::string_view trimmed(std::string_view n) {
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

std::optional<std::string_view> view(const Text& t) {
  if (!t) return std::nullopt;
  return t->view();
}

std::optional<std::string_view> view(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

std::string listing_date(uint16_t d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2u/%2u/%2u", date_month(d), date_day(d), date_year(d) % 100);
  return buf;
}

std::string listing_time(uint16_t t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%2u:%02u:%02u", time_hours(t), time_minutes(t), time_seconds(t));
  return buf;
}

// A stream into a string; on a terminal, every byte goes in as the screen
// shows it (the line ends are the report's own, added apart).
class LineStream : public Stream {
 public:
  explicit LineStream(const DiffLook& look) : look_(look) {}
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* b, size_t n) override { return write_outside(b, n); }
  size_t write_outside(const void* b, size_t n) override {
    const std::string_view bytes(static_cast<const char*>(b), n);
    if (look_.shown)
      text += screen_text(bytes, look_.charset);
    else
      text += bytes;
    return n;
  }
  bool flush() override { return true; }
  bool close() override { return true; }
  std::string text;

 private:
  const DiffLook& look_;
};

class Report {
 public:
  Report(const DiffSides& sides, const DiffLook& look, Writer& out)
      : s_(sides), look_(look), out_(out), line_(look), writer_(line_), fields_(format(), row_) {}

  bool write(const std::vector<Change>& changes) {
    if (look_.format == DiffFormat::kCsv) header();
    for (const Change& c : changes) {
      if (look_.format == DiffFormat::kListing)
        listing(c);
      else
        record(c);
      if (row_.size() >= kPiece && !pass()) return false;
    }
    return pass() && out_.drain();
  }

 private:
  static constexpr size_t kPiece = size_t{32} * 1024;

  ExportFormat format() const {
    return look_.format == DiffFormat::kJson ? ExportFormat::kJson : ExportFormat::kCsv;
  }
  bool pass() {
    const bool ok = out_.write(row_.data(), row_.size());
    row_.clear();
    return ok;
  }

  // --- the listing ---

  // The pieces of a line gather and go out together.
  void own(std::string_view s) { piece_.own(s); }
  void outside(std::string_view s, size_t width = 0) { piece_.outside(s, width); }
  void pass_piece() {
    piece_.write(writer_);
    piece_.clear();
  }
  void quoted(const Text& t) {
    if (!t) return own("(none)");
    own("\"");
    outside(t->view());
    own("\"");
  }

  void file_line(const LoadedTables& t, const FileRec& f) {
    pass_piece();  // the sign
    const FileStamp stamp{static_cast<uint16_t>(date_month(f.date)),
                          static_cast<uint16_t>(date_day(f.date)),
                          static_cast<uint16_t>(date_year(f.date) % 100),
                          static_cast<uint16_t>(time_hours(f.time)),
                          static_cast<uint16_t>(time_minutes(f.time)),
                          static_cast<uint16_t>(time_seconds(f.time))};
    write_file_line(writer_,
                    FileLineText{f.name_sv(), f.ext_sv(), t.disks[f.disk]->name_sv(),
                                 t.paths[f.subdir]->view()},
                    f.size, stamp);
  }
  // The comment and category after the file line, as the F listing has them.
  void texts(const FileRec& f) {
    if (f.comment) {
      own("  ");
      outside(f.comment->view());
    }
    if (f.category) {
      own("  (");
      outside(f.category->view());
      own(")");
    }
  }

  void stamp_was(const FileRec& x, uint16_t differs) {
    std::string was = "  was";
    const char* sep = " ";
    if ((differs & kDiffSize) != 0) was.append(sep).append("size ").append(std::to_string(x.size));
    if ((differs & kDiffSize) != 0) sep = ", ";
    if ((differs & kDiffDate) != 0) was.append(sep).append("date ").append(listing_date(x.date));
    if ((differs & kDiffDate) != 0) sep = ", ";
    if ((differs & kDiffTime) != 0) was.append(sep).append("time ").append(listing_time(x.time));
    if ((differs & kDiffTime) != 0) sep = ", ";
    if ((differs & kDiffSha1) != 0 && s_.sums)
      if (const Sums* sums = s_.sums->before.file(x))
        was.append(sep).append("sha1 ").append(sum_hex(*sums, SumKind::kSha1));
    own(was);
  }

  void texts_now(const FileRec& x, const FileRec& y, uint16_t differs) {
    if ((differs & kDiffComment) != 0) {
      own("  comment ");
      quoted(x.comment);
      own(" -> ");
      quoted(y.comment);
    }
    if ((differs & kDiffCategory) != 0) {
      own("  category ");
      quoted(x.category);
      own(" -> ");
      quoted(y.category);
    }
  }

  void disk_values(const DiskRec& d) {
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "  free %u, total %u, files %u, subdirectories %u, indexed %s, bootable %c",
                  d.free, d.total, d.nfiles, d.nsubdirs, listing_date(d.indexed).c_str(),
                  d.bootable == 'Y' ? 'Y' : 'N');
    own(buf);
  }

  void disk_differences(const DiskRec& x, const DiskRec& y, uint16_t differs) {
    std::string s;
    auto field = [&](uint16_t bit, const char* name, const std::string& a, const std::string& b) {
      if ((differs & bit) == 0) return;
      s.append(s.empty() ? "  " : ", ").append(name).append(" ").append(a).append(" -> ").append(b);
    };
    field(kDiffFree, "free", std::to_string(x.free), std::to_string(y.free));
    field(kDiffTotal, "total", std::to_string(x.total), std::to_string(y.total));
    field(kDiffFiles, "files", std::to_string(x.nfiles), std::to_string(y.nfiles));
    field(kDiffSubdirs, "subdirectories", std::to_string(x.nsubdirs), std::to_string(y.nsubdirs));
    field(kDiffIndexed, "indexed", listing_date(x.indexed), listing_date(y.indexed));
    field(kDiffBootable, "bootable", std::string(1, x.bootable == 'Y' ? 'Y' : 'N'),
          std::string(1, y.bootable == 'Y' ? 'Y' : 'N'));
    own(s);
  }

  void listing(const Change& c) {
    line_.text.clear();
    writer_.clear_error();
    const std::string_view sign = kind_text(c.kind).sign;
    piece_.clear();
    own(sign);
    piece_.own(3 - sign.size(), ' ');
    const FileRec* x = c.old_file >= 0 ? s_.before.files[c.old_file].get() : nullptr;
    const FileRec* y = c.new_file >= 0 ? s_.after.files[c.new_file].get() : nullptr;
    const DiskRec* dx = c.old_disk >= 0 ? s_.before.disks[c.old_disk].get() : nullptr;
    const DiskRec* dy = c.new_disk >= 0 ? s_.after.disks[c.new_disk].get() : nullptr;
    switch (c.kind) {
      case ChangeKind::kDiskAdded:
        outside(dy->name_sv(), 11);
        disk_values(*dy);
        break;
      case ChangeKind::kDiskRemoved:
        outside(dx->name_sv(), 11);
        disk_values(*dx);
        break;
      case ChangeKind::kDiskRenamed:
        outside(dy->name_sv(), 11);
        own("  from ");
        outside(trimmed(dx->name_sv()));
        break;
      case ChangeKind::kDiskChanged:
        outside(dy->name_sv(), 11);
        disk_differences(*dx, *dy, c.differs);
        break;
      case ChangeKind::kAdded:
        file_line(s_.after, *y);
        texts(*y);
        break;
      case ChangeKind::kRemoved:
        file_line(s_.before, *x);
        texts(*x);
        break;
      case ChangeKind::kChanged:
        file_line(s_.after, *y);
        stamp_was(*x, c.differs);
        break;
      case ChangeKind::kCommented:
        file_line(s_.after, *y);
        texts_now(*x, *y, c.differs);
        break;
      case ChangeKind::kMoved:
        file_line(s_.after, *y);
        own("  from ");
        outside(s_.before.paths[x->subdir]->view());
        // Moved by its SHA-1, a file may have been renamed too.
        if (renamed(*x, *y)) {
          own(", was ");
          outside(x->name_sv());
          if (!x->ext_sv().empty()) own(".");
          outside(x->ext_sv());
        }
        break;
    }
    pass_piece();
    row_ += line_.text;
    row_ += '\n';
  }

  // --- the records ---

  void header() {
    row_ +=
        "change,disk,path,name,ext,old_disk,old_path,differs,old_size,new_size,old_date,new_date,"
        "old_time,new_time,old_category,new_category,old_comment,new_comment,old_free,new_free,"
        "old_total,new_total,old_files,new_files,old_subdirectories,new_subdirectories,"
        "old_indexed,new_indexed,old_bootable,new_bootable";
    row_ += s_.sums ? ",old_sha1,new_sha1,old_name,old_ext\r\n" : "\r\n";
  }

  static bool renamed(const FileRec& x, const FileRec& y) {
    return x.name_sv() != y.name_sv() || x.ext_sv() != y.ext_sv();
  }

  // With checksums, the old name and extension of a file moved and
  // renamed.
  void old_name(const Change& c, const FileRec* x, const FileRec* y) {
    if (!s_.sums) return;
    if (c.kind == ChangeKind::kMoved && x != nullptr && y != nullptr && renamed(*x, *y)) {
      fields_.text("old_name", x->name_sv());
      fields_.text("old_ext", x->ext_sv());
    } else {
      none("old_name");
      none("old_ext");
    }
  }

  // With checksums, the SHA-1 of each side's file; none for a side
  // without the file or without its checksums.
  void sha1_values(const FileRec* x, const FileRec* y) {
    if (!s_.sums) return;
    auto put = [&](const char* key, const SumTable& t, const FileRec* f) {
      const Sums* sums = f ? t.file(*f) : nullptr;
      if (sums && sums->has(Sums::kSha1))
        fields_.plain(key, sum_hex(*sums, SumKind::kSha1));
      else
        none(key);
    };
    put("old_sha1", s_.sums->before, x);
    put("new_sha1", s_.sums->after, y);
  }

  // A field of a column the record has no value for: empty in CSV, left
  // out of JSON.
  void none(std::string_view key) {
    if (look_.format == DiffFormat::kCsv) fields_.plain(key, std::string_view());
  }

  static std::string differences(uint16_t d) {
    static constexpr std::array<std::pair<uint16_t, const char*>, 12> kNames{{
        {kDiffSize, "size"},
        {kDiffDate, "date"},
        {kDiffTime, "time"},
        {kDiffComment, "comment"},
        {kDiffCategory, "category"},
        {kDiffFree, "free"},
        {kDiffTotal, "total"},
        {kDiffFiles, "files"},
        {kDiffSubdirs, "subdirectories"},
        {kDiffIndexed, "indexed"},
        {kDiffBootable, "bootable"},
        {kDiffSha1, "sha1"},
    }};
    std::string s;
    for (const auto& [bit, name] : kNames)
      if ((d & bit) != 0) s.append(s.empty() ? "" : " ").append(name);
    return s;
  }

  // One value of each side under its key; a side without the record has
  // none.
  template <class Rec, class Put>
  void sides(const Rec* x, const Rec* y, const char* ok, const char* nk, Put put) {
    if (x != nullptr)
      put(ok, *x);
    else
      none(ok);
    if (y != nullptr)
      put(nk, *y);
    else
      none(nk);
  }

  // The file's values, old and new side by side; a side without the file
  // has none.
  void file_values(const FileRec* x, const FileRec* y) {
    auto both = [&](const char* ok, const char* nk, auto put) { sides(x, y, ok, nk, put); };
    both("old_size", "new_size", [&](const char* k, const FileRec& f) {
      fields_.number(k, static_cast<uint32_t>(f.size));
    });
    both("old_date", "new_date",
         [&](const char* k, const FileRec& f) { fields_.plain(k, view(iso_date(f.date))); });
    both("old_time", "new_time",
         [&](const char* k, const FileRec& f) { fields_.plain(k, view(iso_time(f.time))); });
    both("old_category", "new_category",
         [&](const char* k, const FileRec& f) { fields_.text(k, view(f.category)); });
    both("old_comment", "new_comment",
         [&](const char* k, const FileRec& f) { fields_.text(k, view(f.comment)); });
  }

  void disk_values(const DiskRec* x, const DiskRec* y) {
    auto both = [&](const char* ok, const char* nk, auto put) { sides(x, y, ok, nk, put); };
    both("old_free", "new_free",
         [&](const char* k, const DiskRec& d) { fields_.number(k, d.free); });
    both("old_total", "new_total",
         [&](const char* k, const DiskRec& d) { fields_.number(k, d.total); });
    both("old_files", "new_files",
         [&](const char* k, const DiskRec& d) { fields_.number(k, d.nfiles); });
    both("old_subdirectories", "new_subdirectories",
         [&](const char* k, const DiskRec& d) { fields_.number(k, d.nsubdirs); });
    both("old_indexed", "new_indexed",
         [&](const char* k, const DiskRec& d) { fields_.plain(k, view(iso_date(d.indexed))); });
    both("old_bootable", "new_bootable",
         [&](const char* k, const DiskRec& d) { fields_.flag(k, d.bootable == 'Y'); });
  }

  void record(const Change& c) {
    const FileRec* x = c.old_file >= 0 ? s_.before.files[c.old_file].get() : nullptr;
    const FileRec* y = c.new_file >= 0 ? s_.after.files[c.new_file].get() : nullptr;
    const DiskRec* dx = c.old_disk >= 0 ? s_.before.disks[c.old_disk].get() : nullptr;
    const DiskRec* dy = c.new_disk >= 0 ? s_.after.disks[c.new_disk].get() : nullptr;
    const bool csv = look_.format == DiffFormat::kCsv;
    fields_.begin();
    fields_.plain("change", kind_text(c.kind).name);
    fields_.text("disk", trimmed((dy != nullptr ? dy : dx)->name_sv()));
    if (is_disk_change(c.kind)) {
      for (const char* k : {"path", "name", "ext"}) none(k);
      if (c.kind == ChangeKind::kDiskRenamed)
        fields_.text("old_disk", trimmed(dx->name_sv()));
      else
        none("old_disk");
      none("old_path");
      if (c.differs != 0 || csv) fields_.plain("differs", differences(c.differs));
      if (csv)
        for (const char* k :
             {"old_size", "new_size", "old_date", "new_date", "old_time", "new_time",
              "old_category", "new_category", "old_comment", "new_comment"})
          none(k);
      disk_values(dx, dy);
      sha1_values(nullptr, nullptr);
      old_name(c, nullptr, nullptr);
    } else {
      const FileRec& f = y != nullptr ? *y : *x;
      const LoadedTables& t = y != nullptr ? s_.after : s_.before;
      fields_.text("path", diff_path(t, f.subdir));
      fields_.text("name", f.name_sv());
      fields_.text("ext", f.ext_sv());
      none("old_disk");
      if (c.kind == ChangeKind::kMoved)
        fields_.text("old_path", diff_path(s_.before, x->subdir));
      else
        none("old_path");
      if (c.differs != 0 || csv) fields_.plain("differs", differences(c.differs));
      file_values(x, y);
      if (csv)
        for (const char* k : {"old_free", "new_free", "old_total", "new_total", "old_files",
                              "new_files", "old_subdirectories", "new_subdirectories",
                              "old_indexed", "new_indexed", "old_bootable", "new_bootable"})
          none(k);
      sha1_values(x, y);
      old_name(c, x, y);
    }
    fields_.end();
  }

  const DiffSides& s_;
  const DiffLook& look_;
  Writer& out_;
  LineStream line_;
  TextWriter writer_;
  ListingLine piece_;
  std::string row_;
  RecordBuilder fields_;
};

}  // namespace

std::string_view change_sign(ChangeKind kind) {
  return kind_text(kind).sign;
}

std::string_view change_name(ChangeKind kind) {
  return kind_text(kind).name;
}

bool write_diff(const DiffSides& sides, const std::vector<Change>& changes, const DiffLook& look,
                Writer& out) {
  Report r(sides, look, out);
  return r.write(changes);
}

std::string diff_summary(const std::vector<Change>& changes) {
  const std::vector<size_t> n = count_changes(changes);
  std::string s = "disks:";
  for (size_t k = 0; k < kChangeKinds; ++k) {
    if (k == static_cast<size_t>(ChangeKind::kAdded)) s += "; files:";
    const bool first = k == 0 || k == static_cast<size_t>(ChangeKind::kAdded);
    s.append(first ? " " : ", ").append(std::to_string(n[k])).append(" ").append(kKinds[k].counted);
  }
  return s;
}

}  // namespace disklore
