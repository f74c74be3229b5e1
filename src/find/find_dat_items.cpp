#include "find/find_dat_items.h"

#include <string_view>
#include <unordered_map>

#include "dat/dat_builder.h"
#include "lineio/stream_io.h"
#include "patterns/wildmatch.h"

namespace disklore {

namespace {

std::string_view trimmed(std::string_view n) {
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

std::string file_name(const FileRec& f) {
  std::string n(f.name_sv());
  if (!f.ext_sv().empty()) n.append(1, '.').append(f.ext_sv());
  return n;
}

// The fields of one line, parted by tabs, their escapes undone.
std::vector<std::string> fields_of(std::string_view line) {
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\t') {
      fields.emplace_back();
    } else if (c == '\\' && i + 1 < line.size()) {
      const char e = line[++i];
      fields.back() += e == 't' ? '\t' : e == 'r' ? '\r' : e == 'n' ? '\n' : e;
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The next line of `r` without its end, at most 64 KiB of it; false at
// the end of the file.
bool next_line(Reader& r, std::string& line) {
  line.clear();
  bool any = false;
  for (std::string_view b = r.buffered(); !b.empty(); b = r.buffered()) {
    any = true;
    const size_t end = b.find('\n');
    const size_t n = end == std::string_view::npos ? b.size() : end;
    if (line.size() < (size_t{64} << 10)) line.append(b.substr(0, n));
    r.take(end == std::string_view::npos ? n : n + 1);
    if (end != std::string_view::npos) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool sums_of(const std::vector<std::string>& f, dat::Sums& s) {
  s = dat::Sums{};
  s.size = std::strtoull(f[4].c_str(), nullptr, 10);
  s.has = dat::kHasSize;
  uint8_t crc[4];
  if (dat::parse_hex(f[7], crc, 4)) {
    s.crc = uint32_t{crc[0]} << 24 | uint32_t{crc[1]} << 16 | uint32_t{crc[2]} << 8 | crc[3];
    s.has |= dat::kHasCrc;
  }
  if (dat::parse_hex(f[8], s.md5.data(), s.md5.size())) s.has |= dat::kHasMd5;
  if (dat::parse_hex(f[9], s.sha1.data(), s.sha1.size())) s.has |= dat::kHasSha1;
  return true;
}

}  // namespace

std::string catalogue_items(CatalogueFiles& files, const std::string& path, const Database& db,
                            const std::vector<SelectedFile>& selected, const SelCrit& sel,
                            CatalogueItems& out) {
  std::string why;
  std::unique_ptr<Stream> in = files.open(path + ".SUM", &why);
  if (!in) return {};
  Reader reader(*in);
  std::unordered_map<std::string, std::vector<dat::Sums>> by_key;
  std::string line;
  bool first = true;
  while (next_line(reader, line)) {
    if (first) {
      first = false;
      continue;
    }
    const std::vector<std::string> f = fields_of(line);
    if (f.size() != 10) continue;
    dat::Sums s;
    sums_of(f, s);
    if (f[0] == "image") {
      const std::string_view disk = trimmed(f[1]);
      bool wanted = !sel.on[SelOption::kDisk];
      for (uint16_t d = 0; d < db.nv && !wanted; ++d)
        if (trimmed(db.disk(d).name_sv()) == disk && sel.disk)
          wanted = wildmatch(sel.disk->c_str(), db.disk(d).name.data()) != 0;
      if (!wanted) continue;
      out.texts.push_back(std::string(disk));
      const std::string_view d = out.texts.back();
      out.texts.push_back(f[3]);
      out.items.push_back(DatItem{true, d, {}, out.texts.back(), s});
      continue;
    }
    by_key[std::string(trimmed(f[1])) + '\t' + f[2] + '\t' + f[3] + '\t' + f[4]].push_back(s);
  }
  std::unordered_map<std::string, size_t> taken;
  for (const SelectedFile& sf : selected) {
    const FileRec& f = db.file(sf.file);
    const std::string_view disk = trimmed(db.disk(f.disk).name_sv());
    const std::string subdir = f.subdir == 0 ? "\\" : std::string(*db.dirnames[f.subdir]);
    const std::string name = file_name(f);
    const std::string key =
        std::string(disk) + '\t' + subdir + '\t' + name + '\t' + std::to_string(f.size);
    auto it = by_key.find(key);
    if (it == by_key.end()) continue;
    size_t& n = taken[key];
    if (n >= it->second.size()) continue;
    out.texts.push_back(std::string(disk));
    const std::string_view dv = out.texts.back();
    out.texts.push_back(subdir);
    const std::string_view pv = out.texts.back();
    out.texts.push_back(name);
    out.items.push_back(DatItem{false, dv, pv, out.texts.back(), it->second[n++]});
  }
  return {};
}

}  // namespace disklore
