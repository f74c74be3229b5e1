#include "find/find_dat.h"

#include <functional>

#include "export/export_text.h"

namespace disklore {

namespace {

constexpr std::string_view kStatus[] = {"known", "bad", "unknown", "missing"};

std::string_view status_word(DatStatus s) {
  return kStatus[static_cast<int>(s)];
}

}  // namespace

void DatShelf::add(dat::Dat d) {
  dats_.push_back(std::make_unique<Held>(std::move(d)));
}

std::string DatRecordWriter::header() const {
  switch (format_) {
    case FindFormat::kListing:
      return "Status   Catalogue  Disk volume:File  DAT > set > entry\n";
    case FindFormat::kCsv:
      return "status,dat,set,entry,catalogue,disk,path,name\r\n";
    case FindFormat::kJson:
      break;
  }
  return {};
}

// The host's own text (a path, a DAT's names, an image's file name).
void DatRecordWriter::host(std::string& out, std::string_view text) const {
  switch (format_) {
    case FindFormat::kListing:
      if (shown_)
        out += screen_host_text(text, charset_);
      else
        out += text;
      return;
    case FindFormat::kCsv:
      append_csv_host_field(out, text);
      return;
    case FindFormat::kJson:
      append_json_host_string(out, text);
      return;
  }
}

// A catalogue's own text, code page 437.
void DatRecordWriter::dos(std::string& out, std::string_view text) const {
  switch (format_) {
    case FindFormat::kListing:
      if (shown_)
        out += screen_text(text, charset_);
      else
        out += text;
      return;
    case FindFormat::kCsv:
      append_csv_field(out, text);
      return;
    case FindFormat::kJson:
      append_json_string(out, text);
      return;
  }
}

void DatRecordWriter::absent(std::string& out) const {
  if (format_ == FindFormat::kJson) out += "null";
}

void DatRecordWriter::item(std::string& out, DatStatus status, const std::string& catalogue,
                           const DatItem& it, const dat::Dat* d, const dat::DatEntry* e) const {
  const std::string_view word = status_word(status);
  if (format_ == FindFormat::kListing) {
    out += word;
    out.append(9 - word.size(), ' ');
    host(out, catalogue);
    out += "  ";
    dos(out, it.disk);
    out += ':';
    if (it.image) {
      host(out, it.name);
      out += " (image)";
    } else {
      dos(out, it.path);
      if (it.path.empty() || it.path.back() != '\\') out += '\\';
      dos(out, it.name);
    }
    if (d) {
      out += "  ";
      host(out, d->name);
      out += " > ";
      host(out, d->set_name(e->set));
      out += " > ";
      host(out, d->entry_name(*e));
    }
    out += '\n';
    return;
  }
  const bool json = format_ == FindFormat::kJson;
  const char sep = ',';
  auto key = [&](const char* k) {
    if (json) {
      out += '"';
      out += k;
      out += "\":";
    }
  };
  if (json) out += '{';
  key("status");
  if (json) {
    out += '"';
    out += word;
    out += '"';
  } else {
    out += word;
  }
  out += sep;
  key("dat");
  d ? host(out, d->name) : absent(out);
  out += sep;
  key("set");
  d ? host(out, d->set_name(e->set)) : absent(out);
  out += sep;
  key("entry");
  d ? host(out, d->entry_name(*e)) : absent(out);
  out += sep;
  key("catalogue");
  host(out, catalogue);
  out += sep;
  key("disk");
  dos(out, it.disk);
  out += sep;
  key("path");
  it.image ? absent(out) : dos(out, it.path);
  out += sep;
  key("name");
  it.image ? host(out, it.name) : dos(out, it.name);
  out += json ? "}\n" : "\r\n";
}

void DatRecordWriter::missing(std::string& out, const dat::Dat& d, const dat::DatEntry& e) const {
  if (format_ == FindFormat::kListing) {
    out += "missing  ";
    host(out, d.name);
    out += " > ";
    host(out, d.set_name(e.set));
    out += " > ";
    host(out, d.entry_name(e));
    out += '\n';
    return;
  }
  if (format_ == FindFormat::kCsv) {
    out += "missing,";
    host(out, d.name);
    out += ',';
    host(out, d.set_name(e.set));
    out += ',';
    host(out, d.entry_name(e));
    out += ",,,,\r\n";
    return;
  }
  out += "{\"status\":\"missing\",\"dat\":";
  host(out, d.name);
  out += ",\"set\":";
  host(out, d.set_name(e.set));
  out += ",\"entry\":";
  host(out, d.entry_name(e));
  out += ",\"catalogue\":null,\"disk\":null,\"path\":null,\"name\":null}\n";
}

namespace {

// The entries each DAT knows `it` as, appended by DAT to `known` (and to
// the catalogue's), each DAT's first written when `records`.
bool know(const DatShelf& shelf, const DatItem& it, std::vector<uint32_t>& found, DatMatches& out) {
  bool known = false;
  for (size_t d = 0; d < shelf.size(); ++d) {
    found.clear();
    shelf.index(d).known(it.sums, found);
    if (found.empty()) continue;
    known = true;
    out.known[d].insert(out.known[d].end(), found.begin(), found.end());
  }
  return known;
}

void write_known(const DatShelf& shelf, const DatItem& it, const std::string& catalogue,
                 const DatRecordWriter& writer, std::vector<uint32_t>& found, std::string& text) {
  for (size_t d = 0; d < shelf.size(); ++d) {
    found.clear();
    shelf.index(d).known(it.sums, found);
    if (!found.empty())
      writer.item(text, DatStatus::kKnown, catalogue, it, &shelf.dat(d),
                  &shelf.dat(d).entries[found.front()]);
  }
}

// Bad when an entry of some DAT has its name; else unknown unless
// `unknown` is false.
void write_not_known(const DatShelf& shelf, const DatItem& it, const std::string& catalogue,
                     const DatRecordWriter& writer, bool unknown, std::string& text) {
  // An image's partition ("HD.VHD:2") is named by its file.
  std::string_view name = it.name;
  if (it.image) {
    const size_t colon = name.rfind(':');
    if (colon != std::string_view::npos && colon + 1 < name.size() &&
        name.find_first_not_of("0123456789", colon + 1) == std::string_view::npos)
      name = name.substr(0, colon);
  }
  bool bad = false;
  for (size_t d = 0; d < shelf.size(); ++d) {
    const std::optional<uint32_t> named = shelf.index(d).first_named(name);
    if (!named) continue;
    bad = true;
    writer.item(text, DatStatus::kBad, catalogue, it, &shelf.dat(d), &shelf.dat(d).entries[*named]);
  }
  if (!bad && unknown) writer.item(text, DatStatus::kUnknown, catalogue, it, nullptr, nullptr);
}

bool has_checksums(const DatItem& it) {
  return (it.sums.has & (dat::kHasCrc | dat::kHasMd5 | dat::kHasSha1)) != 0;
}

}  // namespace

DatMatcher::DatMatcher(const DatShelf& shelf, const std::string& catalogue,
                       const DatRecordWriter& writer, bool records, DatMatches& out)
    : shelf_(shelf), catalogue_(catalogue), writer_(writer), records_(records), out_(out) {
  out_.known.resize(shelf.size());
}

void DatMatcher::add(const DatItem& it) {
  if (!images_.empty() && it.image_disk != images_.back().image_disk) {
    run(images_.data(), images_.size());
    images_.clear();
    image_names_.clear();
  }
  if (it.image_disk == 0) {
    run(&it, 1);
    return;
  }
  // The images of a disk wait for the disk's last: their names kept.
  image_names_.emplace_back(it.name);
  images_.push_back(it);
  images_.back().name = image_names_.back();
}

void DatMatcher::finish() {
  if (!images_.empty()) run(images_.data(), images_.size());
  images_.clear();
  image_names_.clear();
}

// One file, or the images of one disk.
void DatMatcher::run(const DatItem* items, size_t n) {
  known_.assign(n, false);
  bool any = false;
  for (size_t k = 0; k < n; ++k)
    if (has_checksums(items[k])) any = (known_[k] = know(shelf_, items[k], found_, out_)) || any;
  if (!records_) return;
  for (size_t k = 0; k < n; ++k) {
    if (!has_checksums(items[k])) continue;
    if (known_[k])
      write_known(shelf_, items[k], catalogue_, writer_, found_, out_.text);
    else
      write_not_known(shelf_, items[k], catalogue_, writer_, !any, out_.text);
  }
}

void match_items(const DatShelf& shelf, const std::vector<DatItem>& items,
                 const std::string& catalogue, const DatRecordWriter& writer, bool records,
                 DatMatches& out) {
  DatMatcher m(shelf, catalogue, writer, records, out);
  for (const DatItem& it : items) m.add(it);
  m.finish();
}

void write_missing(const DatShelf& shelf, const std::vector<std::vector<bool>>& found,
                   const DatRecordWriter& writer,
                   const std::function<void(const std::string&)>& write) {
  std::string text;
  for (size_t d = 0; d < shelf.size(); ++d) {
    const dat::Dat& dat = shelf.dat(d);
    for (size_t e = 0; e < dat.entries.size(); ++e) {
      if (found[d][e]) continue;
      writer.missing(text, dat, dat.entries[e]);
      if (text.size() >= (size_t{64} << 10)) {
        write(text);
        text.clear();
      }
    }
  }
  write(text);
}

}  // namespace disklore
