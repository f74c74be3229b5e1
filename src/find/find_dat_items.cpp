#include "find/find_dat_items.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "dat/dat_index.h"
#include "lineio/stream_io.h"
#include "patterns/wildmatch.h"
#include "storage/sum_file.h"

namespace disklore {

namespace {

std::string_view trimmed(std::string_view n) {
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return n;
}

// A hash fed field by field, eight bytes at a time.
struct KeyHash {
  uint64_t h = 0x9E3779B97F4A7C15u;
  void mix(uint64_t v) {
    h ^= v;
    h *= 0xBF58476D1CE4E5B9u;
    h ^= h >> 29;
  }
  void bytes(std::string_view s) {
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t v;
      std::memcpy(&v, s.data() + i, 8);
      mix(v);
    }
    uint64_t last = 0;
    for (size_t k = i; k < s.size(); ++k) last = last << 8 | static_cast<uint8_t>(s[k]);
    // The length too, so that fields cannot slide into one another.
    mix(last ^ uint64_t{s.size()} << 56);
  }
};

std::string_view subdir_of(const Database& db, const FileRec& f) {
  if (f.subdir == 0 || f.subdir >= db.dirnames.size() || !db.dirnames[f.subdir]) return "\\";
  return *db.dirnames[f.subdir];
}

dat::Sums dat_sums(const Sums& s, uint64_t size) {
  dat::Sums d;
  d.size = size;
  d.has = dat::kHasSize;
  if (s.has(Sums::kCrc32)) {
    d.crc = s.crc32;
    d.has |= dat::kHasCrc;
  }
  if (s.has(Sums::kMd5)) {
    d.md5 = s.md5;
    d.has |= dat::kHasMd5;
  }
  if (s.has(Sums::kSha1)) {
    d.sha1 = s.sha1;
    d.has |= dat::kHasSha1;
  }
  return d;
}

// Whether the line names the record itself.
bool names(const SumLine& l, const Database& db, const FileRec& f) {
  const std::string_view n = l.name, base = f.name_sv(), ext = f.ext_sv();
  const bool name = ext.empty() ? n == base
                                : n.size() == base.size() + 1 + ext.size() && n.starts_with(base) &&
                                      n[base.size()] == '.' && n.ends_with(ext);
  return l.size == f.size && l.date == f.date && l.time == f.time && name &&
         l.subdir == subdir_of(db, f) && l.disk == trimmed(db.disk(f.disk).name_sv());
}

// Gives the n-th line of a key the n-th file of that key in catalogue
// order, as the loader of G does. W writes the lines in catalogue order, so
// a line's file is nearly always among the next few after the last one
// paired, the first of its key there: it is the n-th of its key when no
// file of that key was passed over, which a small filter of the keys passed
// over tells. Only when that fails are the keys sorted, once, and searched.
class Pairing {
 public:
  explicit Pairing(const std::vector<uint64_t>& keys)
      : keys_(keys), paired_(keys.size(), false), passed_(kPassedBits / 64, 0) {}

  std::optional<uint32_t> file_of(uint64_t key) {
    if (sorted_ || !maybe_passed(key))
      for (size_t c = next_; c < keys_.size() && c < next_ + kAhead; ++c)
        if (keys_[c] == key && (!sorted_ || taken_[run_of_[c]] == rank_[c])) {
          take(c);
          return static_cast<uint32_t>(c);
        }
    return searched(key);
  }

 private:
  static constexpr size_t kAhead = 8;
  static constexpr size_t kPassedBits = 4096;
  struct Keyed {
    uint64_t key;
    uint32_t index;
  };

  static size_t bit_of(uint64_t key) { return (key * 0x9E3779B97F4A7C15u) >> 52; }
  bool maybe_passed(uint64_t key) const {
    return (passed_[bit_of(key) >> 6] >> (bit_of(key) & 63)) & 1;
  }
  void take(size_t c) {
    for (size_t k = next_; k < c; ++k)
      passed_[bit_of(keys_[k]) >> 6] |= uint64_t{1} << (bit_of(keys_[k]) & 63);
    paired_[c] = true;
    if (sorted_) ++taken_[run_of_[c]];
    next_ = std::max(next_, c + 1);
  }
  void sort() {
    order_.resize(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) order_[i] = Keyed{keys_[i], static_cast<uint32_t>(i)};
    std::sort(order_.begin(), order_.end(), [](const Keyed& a, const Keyed& b) {
      return a.key != b.key ? a.key < b.key : a.index < b.index;
    });
    taken_.assign(order_.size(), 0);
    run_of_.resize(keys_.size());
    rank_.resize(keys_.size());
    for (size_t p = 0, start = 0; p < order_.size(); ++p) {
      if (p > 0 && order_[p].key != order_[p - 1].key) start = p;
      run_of_[order_[p].index] = static_cast<uint32_t>(start);
      rank_[order_[p].index] = static_cast<uint32_t>(p - start);
    }
    // The files paired so far were each the first of their key not taken.
    for (size_t i = 0; i < keys_.size(); ++i)
      if (paired_[i]) ++taken_[run_of_[i]];
    sorted_ = true;
  }
  std::optional<uint32_t> searched(uint64_t key) {
    if (!sorted_) sort();
    auto run = std::lower_bound(order_.begin(), order_.end(), key,
                                [](const Keyed& k, uint64_t v) { return k.key < v; });
    if (run == order_.end() || run->key != key) return std::nullopt;
    const auto start = static_cast<size_t>(run - order_.begin());
    const size_t n = taken_[start];
    if (start + n >= order_.size() || order_[start + n].key != key) return std::nullopt;
    const uint32_t c = order_[start + n].index;
    take(c);
    return c;
  }

  const std::vector<uint64_t>& keys_;
  std::vector<bool> paired_;
  std::vector<uint64_t> passed_;
  size_t next_ = 0;
  bool sorted_ = false;
  std::vector<Keyed> order_;
  std::vector<uint32_t> taken_, run_of_, rank_;  // once sorted
};

}  // namespace

uint64_t sum_key_hash(std::string_view disk, std::string_view subdir, std::string_view name,
                      std::string_view ext, uint64_t size, uint16_t date, uint16_t time) {
  KeyHash k;
  k.bytes(disk);
  k.bytes(subdir);
  if (ext.empty()) {
    k.bytes(name);
  } else {
    // NAME.EXT as the .SUM line holds it: at most 8, a dot and 3.
    char whole[64];
    const size_t n = std::min(name.size(), sizeof whole - 1);
    std::memcpy(whole, name.data(), n);
    whole[n] = '.';
    const size_t e = std::min(ext.size(), sizeof whole - n - 1);
    std::memcpy(whole + n + 1, ext.data(), e);
    k.bytes(std::string_view(whole, n + 1 + e));
  }
  k.mix(size);
  k.mix(uint64_t{date} << 16 | time);
  return k.h;
}

uint64_t file_key_hash(const Database& db, const FileRec& f) {
  const std::string_view disk =
      f.disk < db.disktab.size() ? trimmed(db.disk(f.disk).name_sv()) : std::string_view();
  return sum_key_hash(disk, subdir_of(db, f), f.name_sv(), f.ext_sv(), f.size, f.date, f.time);
}

bool catalogue_items(CatalogueFiles& files, const std::string& path, const Database& db,
                     const std::vector<SelectedFile>& selected, const std::vector<uint64_t>& keys,
                     const SelCrit& sel, DatMatcher& matcher, std::vector<std::string>& notices) {
  const std::string sum_name = sum_file_name(path);
  std::string why;
  std::unique_ptr<Stream> file = files.open(sum_name, &why);
  if (!file) return true;
  Pairing pairing(keys);
  std::vector<int32_t> hit(keys.size(), -1);
  for (const SelectedFile& s : selected)
    if (s.index < hit.size()) hit[s.index] = s.file;
  // The disks of each name, for the image lines, and how many lines of
  // each image's key were taken.
  std::unordered_map<std::string_view, std::vector<uint16_t>> disks;
  for (uint16_t d = 0; d < db.nv; ++d) disks[trimmed(db.disk(d).name_sv())].push_back(d);
  std::unordered_map<uint64_t, uint32_t> image_count;

  Reader in(*file);
  SumReader reader(in);
  SumLine line;
  uint64_t dropped = 0;
  auto drop = [&](const std::string& reason) {
    if (++dropped <= kSumNoticesKept)
      notices.push_back(sum_notice_text(sum_name, SumNotice{reader.line_number(), reason}) +
                        ", dropped");
  };
  for (SumReader::Next n; (n = reader.next(&line, &why)) != SumReader::Next::kEnd;) {
    if (n == SumReader::Next::kBad) {
      drop(why);
      continue;
    }
    if (line.kind == SumLine::Kind::kImage) {
      auto it = disks.find(line.disk);
      KeyHash k;
      k.bytes(line.disk);
      k.bytes(line.name);
      k.mix(line.size);
      uint32_t& lines = image_count[k.h];
      if (it == disks.end() || lines >= it->second.size()) {
        drop("no disk of the catalogue matches it");
        continue;
      }
      const uint16_t number = it->second[lines++];
      const DiskRec& d = db.disk(number);
      if (!line.sums.any()) continue;
      if (sel.on[SelOption::kDisk] && !(sel.disk && wildmatch(sel.disk->c_str(), d.name.data())))
        continue;
      const std::string_view disk = trimmed(d.name_sv());
      matcher.add(DatItem{true, disk, {}, line.name, dat_sums(line.sums, line.size), number + 1u});
      continue;
    }
    // "NAME.EXT" whole: the same bytes as the name, a dot and the extension.
    const uint64_t key =
        sum_key_hash(line.disk, line.subdir, line.name, {}, line.size, line.date, line.time);
    const std::optional<uint32_t> index = pairing.file_of(key);
    if (!index) {
      drop("no file of the catalogue matches it");
      continue;
    }
    const int32_t h = hit[*index];
    if (h < 0 || !line.sums.any()) continue;
    const FileRec& f = db.file(static_cast<uint16_t>(h));
    if (!names(line, db, f)) {
      drop("no file of the catalogue matches it");
      continue;
    }
    matcher.add(DatItem{false, trimmed(db.disk(f.disk).name_sv()), subdir_of(db, f), line.name,
                        dat_sums(line.sums, line.size)});
  }
  file->close();
  if (dropped > kSumNoticesKept)
    notices.push_back(std::to_string(dropped - kSumNoticesKept) + " more lines of " + sum_name +
                      " dropped");
  return dropped == 0;
}

}  // namespace disklore
