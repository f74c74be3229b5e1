#include "dat/dat_index.h"

#include <algorithm>

namespace disklore::dat {

namespace {

char folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// -1, 0, 1 as `a` sorts before, with or after `b` in any ASCII case.
int compare_folded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<uint8_t>(folded(a[i]));
    const auto y = static_cast<uint8_t>(folded(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The entries of `dat` that give `bit`, sorted by `before`.
template <class Before>
std::vector<uint32_t> sorted_by(const Dat& dat, uint8_t bit, Before before) {
  std::vector<uint32_t> list;
  size_t n = 0;
  for (const DatEntry& e : dat.entries) n += (e.has & bit) ? 1 : 0;
  list.reserve(n);
  for (size_t i = 0; i < dat.entries.size(); ++i)
    if (dat.entries[i].has & bit) list.push_back(static_cast<uint32_t>(i));
  std::sort(list.begin(), list.end(), [&](uint32_t a, uint32_t b) {
    return before(dat.entries[a], dat.entries[b]) ||
           (!before(dat.entries[b], dat.entries[a]) && a < b);
  });
  return list;
}

// The entries of `list` (sorted by `before`) equal to `key`, appended.
template <class Before>
void equal_ones(const Dat& dat, const std::vector<uint32_t>& list, const DatEntry& key,
                Before before, std::vector<uint32_t>& out) {
  auto lo = std::lower_bound(list.begin(), list.end(), key, [&](uint32_t i, const DatEntry& k) {
    return before(dat.entries[i], k);
  });
  for (; lo != list.end() && !before(key, dat.entries[*lo]); ++lo) out.push_back(*lo);
}

bool sha1_before(const DatEntry& a, const DatEntry& b) {
  return a.sha1 < b.sha1;
}
bool md5_before(const DatEntry& a, const DatEntry& b) {
  return a.md5 < b.md5;
}
bool crc_before(const DatEntry& a, const DatEntry& b) {
  return a.crc != b.crc ? a.crc < b.crc : a.size < b.size;
}

}  // namespace

bool agrees(const DatEntry& e, const Sums& s) {
  if ((e.has & kHasSize) && (!(s.has & kHasSize) || e.size != s.size)) return false;
  if ((e.has & kHasCrc) && (!(s.has & kHasCrc) || e.crc != s.crc)) return false;
  if ((e.has & kHasMd5) && (!(s.has & kHasMd5) || e.md5 != s.md5)) return false;
  if ((e.has & kHasSha1) && (!(s.has & kHasSha1) || e.sha1 != s.sha1)) return false;
  return (e.has & (kHasCrc | kHasMd5 | kHasSha1)) != 0;
}

std::string_view leaf_name(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

DatIndex::DatIndex(const Dat& dat) : dat_(dat) {
  by_sha1_ = sorted_by(dat, kHasSha1, sha1_before);
  by_md5_ = sorted_by(dat, kHasMd5, md5_before);
  by_crc_ = sorted_by(dat, kHasCrc, crc_before);
  by_name_ = sorted_by(dat, 0xFF, [&](const DatEntry& a, const DatEntry& b) {
    return compare_folded(leaf_name(dat.entry_name(a)), leaf_name(dat.entry_name(b))) < 0;
  });
}

void DatIndex::known(const Sums& sums, std::vector<uint32_t>& out) const {
  const size_t from = out.size();
  DatEntry key;
  key.sha1 = sums.sha1;
  key.md5 = sums.md5;
  key.crc = sums.crc;
  key.size = sums.size;
  // Every entry that gives a checksum is in that checksum's list: the
  // lists of the checksums `sums` has hold every entry it can be.
  if (sums.has & kHasSha1) equal_ones(dat_, by_sha1_, key, sha1_before, out);
  if (sums.has & kHasMd5) equal_ones(dat_, by_md5_, key, md5_before, out);
  if (sums.has & kHasCrc) {
    // An entry without a size matches on its CRC-32 alone.
    DatEntry low = key;
    low.size = 0;
    auto lo = std::lower_bound(
        by_crc_.begin(), by_crc_.end(), low,
        [&](uint32_t i, const DatEntry& k) { return crc_before(dat_.entries[i], k); });
    for (; lo != by_crc_.end() && dat_.entries[*lo].crc == sums.crc; ++lo) {
      const DatEntry& e = dat_.entries[*lo];
      if (!(e.has & kHasSize) || e.size == sums.size) out.push_back(*lo);
    }
  }
  auto kept = std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                             [&](uint32_t i) { return !agrees(dat_.entries[i], sums); });
  out.erase(kept, out.end());
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
}

void DatIndex::named_exactly(std::string_view name, bool disks_only,
                             std::vector<uint32_t>& out) const {
  auto lo =
      std::lower_bound(by_name_.begin(), by_name_.end(), name, [&](uint32_t i, std::string_view k) {
        return compare_folded(leaf_name(dat_.entry_name(dat_.entries[i])), k) < 0;
      });
  for (; lo != by_name_.end() &&
         compare_folded(leaf_name(dat_.entry_name(dat_.entries[*lo])), name) == 0;
       ++lo)
    if (!disks_only || dat_.entries[*lo].disk) out.push_back(*lo);
}

void DatIndex::named(std::string_view name, std::vector<uint32_t>& out) const {
  const size_t from = out.size();
  named_exactly(name, false, out);
  constexpr std::string_view kChd = ".chd";
  if (name.size() > kChd.size() &&
      compare_folded(name.substr(name.size() - kChd.size()), kChd) == 0)
    named_exactly(name.substr(0, name.size() - kChd.size()), true, out);
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
}

}  // namespace disklore::dat
