#include "dat/dat_index.h"

#include <algorithm>
#include <functional>
#include <thread>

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

uint64_t first8(const uint8_t* b) {
  uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = k << 8 | b[i];
  return k;
}

// FNV-1a of the name, each ASCII letter in lower case.
uint64_t folded_hash(std::string_view name) {
  uint64_t h = 0xCBF29CE484222325u;
  for (char c : name) {
    h ^= static_cast<uint8_t>(folded(c));
    h *= 0x100000001B3u;
  }
  return h;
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
  size_t sha1 = 0, md5 = 0, crc = 0;
  for (const DatEntry& e : dat.entries) {
    sha1 += (e.has & kHasSha1) ? 1 : 0;
    md5 += (e.has & kHasMd5) ? 1 : 0;
    crc += (e.has & kHasCrc) ? 1 : 0;
  }
  every_sha1_ = sha1 == dat.entries.size();
  every_md5_ = md5 == dat.entries.size();
  // Each table on a core of its own: filling one is a miss of the cache
  // an entry.
  auto fill = [&dat](KeyTable& table, size_t n, auto key_of, uint8_t bit) {
    table.reserve(n);
    uint32_t i = 0;
    for (const DatEntry& e : dat.entries) {
      if (e.has & bit) table.add(key_of(e), i);
      ++i;
    }
  };
  std::thread sha1s(
      fill, std::ref(by_sha1_), sha1, [](const DatEntry& e) { return first8(e.sha1.data()); },
      kHasSha1);
  std::thread md5s(
      fill, std::ref(by_md5_), md5, [](const DatEntry& e) { return first8(e.md5.data()); },
      kHasMd5);
  std::thread crcs(
      fill, std::ref(by_crc_), crc, [](const DatEntry& e) { return uint64_t{e.crc}; }, kHasCrc);
  fill(
      by_name_, dat.entries.size(),
      [&dat](const DatEntry& e) { return folded_hash(dat.entry_leaf(e)); }, uint8_t{0xFF});
  sha1s.join();
  md5s.join();
  crcs.join();
}

void DatIndex::KeyTable::reserve(size_t n) {
  size_t size = 16;
  int bits = 4;
  while (size < 2 * n) {
    size *= 2;
    ++bits;
  }
  slots_.assign(size, Slot{});
  mask_ = size - 1;
  shift_ = 64 - bits;
  // Four times the slots in bits: one in sixteen keys not held passes.
  filter_.assign(std::max<size_t>(1, size * 4 / 64), 0);
  filter_shift_ = 64 - (bits + 2);
}

void DatIndex::KeyTable::add(uint64_t key, uint32_t entry) {
  const uint64_t bit = (key * 0xC2B2AE3D27D4EB4Fu) >> filter_shift_;
  filter_[bit >> 6] |= uint64_t{1} << (bit & 63);
  size_t at = home(key);
  while (slots_[at].entry != 0) at = (at + 1) & mask_;
  slots_[at] = Slot{tag(key), entry + 1};
}

void DatIndex::KeyTable::equal(uint64_t key, std::vector<uint32_t>& out) const {
  if (!may_hold(key)) return;
  const uint32_t t = tag(key);
  for (size_t at = home(key); slots_[at].entry != 0; at = (at + 1) & mask_)
    if (slots_[at].tag == t) out.push_back(slots_[at].entry - 1);
}

void DatIndex::known(const Sums& sums, std::vector<uint32_t>& out) const {
  const size_t from = out.size();
  // Every entry that gives a checksum is in that checksum's list: the
  // lists of the checksums `sums` has hold every entry it can be.
  if (sums.has & kHasSha1) {
    by_sha1_.equal(first8(sums.sha1.data()), out);
    if (every_sha1_) return finish_known(sums, from, out);
  }
  if (sums.has & kHasMd5) {
    by_md5_.equal(first8(sums.md5.data()), out);
    if (every_md5_) return finish_known(sums, from, out);
  }
  if (sums.has & kHasCrc) by_crc_.equal(sums.crc, out);
  finish_known(sums, from, out);
}

void DatIndex::finish_known(const Sums& sums, size_t from, std::vector<uint32_t>& out) const {
  const auto first = out.begin() + static_cast<std::ptrdiff_t>(from);
  out.erase(
      std::remove_if(first, out.end(), [&](uint32_t i) { return !agrees(dat_.entries[i], sums); }),
      out.end());
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
  out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()), out.end());
}

void DatIndex::named_exactly(std::string_view name, bool disks_only,
                             std::vector<uint32_t>& out) const {
  const size_t from = out.size();
  by_name_.equal(folded_hash(name), out);
  const auto first = out.begin() + static_cast<std::ptrdiff_t>(from);
  out.erase(std::remove_if(first, out.end(),
                           [&](uint32_t i) {
                             const DatEntry& e = dat_.entries[i];
                             return (disks_only && !e.disk) ||
                                    compare_folded(dat_.entry_leaf(e), name) != 0;
                           }),
            out.end());
}

std::optional<uint32_t> DatIndex::first_exactly(std::string_view name, bool disks_only) const {
  // A key's entries come in the DAT's order: the first that is the name is
  // the first of all.
  return by_name_.first(folded_hash(name), [&](uint32_t i) {
    const DatEntry& e = dat_.entries[i];
    return (!disks_only || e.disk) && compare_folded(dat_.entry_leaf(e), name) == 0;
  });
}

std::optional<uint32_t> DatIndex::first_named(std::string_view name) const {
  std::optional<uint32_t> first = first_exactly(name, false);
  constexpr std::string_view kChd = ".chd";
  if (name.size() > kChd.size() &&
      compare_folded(name.substr(name.size() - kChd.size()), kChd) == 0) {
    const std::optional<uint32_t> disk =
        first_exactly(name.substr(0, name.size() - kChd.size()), true);
    if (disk && (!first || *disk < *first)) first = disk;
  }
  return first;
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
