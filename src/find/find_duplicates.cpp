#include "find/find_duplicates.h"

#include "export/export_fields.h"
#include "export/export_text.h"
#include "find/find_format.h"
#include "platform/clock.h"

namespace disklore {

namespace {

std::string_view trimmed(std::string_view n) {
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

std::optional<std::string_view> view(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

FileStamp stamp_of(uint32_t stamp) {
  const auto date = static_cast<uint16_t>(stamp >> 16), time = static_cast<uint16_t>(stamp);
  FileStamp s;
  s.month = static_cast<uint16_t>(date_month(date));
  s.day = static_cast<uint16_t>(date_day(date));
  s.year = static_cast<uint16_t>(date_year(date) % 100);
  s.hours = static_cast<uint16_t>(time_hours(time));
  s.minutes = static_cast<uint16_t>(time_minutes(time));
  s.seconds = static_cast<uint16_t>(time_seconds(time));
  return s;
}

}  // namespace

void CatalogueCopies::add(const Database& db, uint16_t file, const Sums* sums) {
  const FileRec& f = db.file(file);
  if (sums && sums->has(Sums::kSha1))
    sha1s.emplace_back(static_cast<uint32_t>(copies.size()), sums->sha1);
  KeyedCopy c;
  c.key = copy_key(f);
  c.disk = f.disk;
  c.subdir = f.subdir;
  copies.push_back(c);
}

void CatalogueCopies::keep_places(const Database& db) {
  if (copies.empty()) return;
  for (uint16_t d = 0; d < db.nv; ++d) disks.emplace_back(db.disk(d).name_sv());
  for (uint16_t k = 0; k < db.ns; ++k) paths.emplace_back(db.dirnames[k]->view());
}

void Duplicates::add(const std::string& catalogue, CatalogueCopies c) {
  const auto n = static_cast<uint32_t>(catalogues_.size());
  if (!c.sha1s.empty() && !summed_) take_sums();
  for (const auto& [at, sha1] : c.sha1s) c.copies[at].key.sha1 = sha1s_.number(sha1);
  std::vector<std::pair<uint32_t, std::array<uint8_t, 20>>>().swap(c.sha1s);
  // A catalogue's copies are fewer than its files, which 16 bits number.
  for (size_t at = 0; at < c.copies.size(); ++at) {
    const KeyedCopy& copy = c.copies[at];
    if (by_content_ && copy.key.sha1 == 0) continue;
    ShelfCopy s;
    s.name = file_names_.number(copy.key);
    s.size = copy.key.size;
    s.stamp = copy.key.stamp;
    s.catalogue = n;
    s.index = static_cast<uint16_t>(at);
    s.disk = copy.disk;
    s.subdir = copy.subdir;
    if (summed_) {
      SummedShelfCopy with;
      static_cast<ShelfCopy&>(with) = s;
      with.sha1 = copy.key.sha1;
      summed_copies_.push_back(with);
    } else {
      copies_.push_back(s);
    }
  }
  // Let go, capacity and all (an assignment of {} would keep it).
  std::vector<KeyedCopy>().swap(c.copies);
  catalogues_.push_back(catalogue);
  Places p;
  p.disks.reserve(c.disks.size());
  p.paths.reserve(c.paths.size());
  for (std::string& d : c.disks) p.disks.push_back(name_number(std::move(d)));
  for (std::string& k : c.paths) p.paths.push_back(name_number(std::move(k)));
  places_.push_back(std::move(p));
}

void Duplicates::take_sums() {
  summed_ = true;
  // Front to back, so that each block is let go as its copies move.
  while (!copies_.empty()) {
    SummedShelfCopy with;
    static_cast<ShelfCopy&>(with) = copies_.front();
    summed_copies_.push_back(with);
    copies_.pop_front();
  }
  std::deque<ShelfCopy>().swap(copies_);
}

uint32_t Duplicates::name_number(std::string&& name) {
  const auto [at, added] = numbers_.try_emplace(name, static_cast<uint32_t>(names_.size()));
  if (added) names_.push_back(std::move(name));
  return at->second;
}

void Duplicates::leave_out(const std::vector<bool>& inputs) {
  auto left_out = [&](const ShelfCopy& c) {
    return c.catalogue < inputs.size() && inputs[c.catalogue];
  };
  std::erase_if(copies_, left_out);
  std::erase_if(summed_copies_, left_out);
}

void Duplicates::report(FindFormat format, bool shown, ScreenCharset charset,
                        const std::function<void(const std::string&)>& write) {
  if (summed_)
    report_of(summed_copies_, format, shown, charset, write);
  else
    report_of(copies_, format, shown, charset, write);
}

template <class Copy>
void Duplicates::report_of(std::deque<Copy>& held, FindFormat format, bool shown,
                           ScreenCharset charset,
                           const std::function<void(const std::string&)>& write) {
  // The names by rank, so that the copies sort in the order of their bytes.
  const std::vector<uint32_t> ranks = file_names_.rank();
  for (Copy& c : held) c.name = ranks[c.name];
  const std::vector<CopyGroup> groups =
      group_copies(held, by_content_ ? CopyGrouping::kByContent : CopyGrouping::kByKey);
  auto key_of = [&](const Copy& c) { return file_names_.key(c.name); };

  const ExportFormat ef = format == FindFormat::kJson ? ExportFormat::kJson : ExportFormat::kCsv;
  std::string out;
  if (format == FindFormat::kCsv)
    out = "group,name,ext,size,date,time,copies,wasted,catalogue,disk,path\r\n";
  else if (format == FindFormat::kListing)
    out = find_header(format);
  RecordBuilder r(ef, out);
  std::string places;
  RecordBuilder place(ExportFormat::kJson, places);
  StringStream line(shown, charset);
  TextWriter writer(line);
  auto catalogue_field = [&](const Copy& c) {
    std::string f;
    if (ef == ExportFormat::kCsv)
      append_csv_host_field(f, catalogues_[c.catalogue]);
    else
      append_json_host_string(f, catalogues_[c.catalogue]);
    return f;
  };
  auto field_path = [&](const Copy& c) -> std::string_view {
    return c.subdir == 0 ? std::string_view("\\") : std::string_view(path_of(c));
  };
  for (size_t n = 0; n < groups.size(); ++n) {
    const CopyGroup& g = groups[n];
    const Copy& first = held[g.begin];
    const std::string name = key_name(key_of(first)), ext = key_ext(key_of(first));
    const auto date = static_cast<uint16_t>(first.stamp >> 16);
    const auto time = static_cast<uint16_t>(first.stamp);
    const auto copies = static_cast<int64_t>(g.end - g.begin);
    auto group_fields = [&](RecordBuilder& b, const Copy& one) {
      b.text("name", &one == &first ? name : key_name(key_of(one)));
      b.text("ext", &one == &first ? ext : key_ext(key_of(one)));
      b.number("size", first.size);
      b.plain("date", view(iso_date(date)));
      b.plain("time", view(iso_time(time)));
      b.number("copies", copies);
      b.number("wasted", g.wasted);
    };
    if (format == FindFormat::kListing) {
      if (n > 0) out += '\n';
      if (g.apart)
        out += std::to_string(copies) + " files of this name, size and date with other bytes\n";
      else
        out += std::to_string(copies) +
               (g.same_bytes ? " copies of the same bytes, " : " copies, ") +
               std::to_string(g.wasted) + " bytes in the copies but one\n";
      for (size_t i = g.begin; i < g.end; ++i) {
        const Copy& c = held[i];
        line.text.clear();
        write_file_line(
            writer, FileLineText{key_name(key_of(c)), key_ext(key_of(c)), disk_of(c), path_of(c)},
            c.size, stamp_of(c.stamp));
        out +=
            shown ? screen_host_text(catalogues_[c.catalogue], charset) : catalogues_[c.catalogue];
        out += "  " + line.text + "\n";
      }
    } else if (format == FindFormat::kCsv) {
      for (size_t i = g.begin; i < g.end; ++i) {
        const Copy& c = held[i];
        r.begin();
        r.number("group", static_cast<int64_t>(n + 1));
        group_fields(r, c);
        r.raw("catalogue", catalogue_field(c));
        r.text("disk", trimmed(disk_of(c)));
        r.text("path", field_path(c));
        r.end();
      }
    } else {
      places.assign(1, '[');
      for (size_t i = g.begin; i < g.end; ++i) {
        const Copy& c = held[i];
        if (i > g.begin) places.push_back(',');
        place.begin();
        place.raw("catalogue", catalogue_field(c));
        place.text("disk", trimmed(disk_of(c)));
        place.text("path", field_path(c));
        if (by_content_) {
          place.text("name", key_name(key_of(c)));
          place.text("ext", key_ext(key_of(c)));
        }
        places.push_back('}');
      }
      places.push_back(']');
      r.begin();
      group_fields(r, first);
      r.raw("same_bytes", g.same_bytes ? "true" : "false");
      r.raw("places", places);
      r.end();
    }
    if (out.size() >= kStreamBuffer) {
      write(out);
      out.clear();
    }
  }
  write(out);
}

}  // namespace disklore
