#include "export/copy_groups.h"

#include <algorithm>

namespace disklore {

namespace {

// The bytes `from` to `from + n` of a terminated field, each one after the
// terminator (or past the field's end) a 0, as a big-endian number.
template <size_t N>
uint32_t packed(const std::array<char, N>& field, size_t from, size_t n) {
  uint32_t v = 0;
  bool ended = false;
  for (size_t i = 0; i < from + n; ++i) {
    ended = ended || i >= N || field[i] == '\0';
    if (i >= from) v = v << 8 | (ended ? 0 : static_cast<uint8_t>(field[i]));
  }
  return v;
}

// Appends the `n` bytes of a big-endian number, up to the first 0 byte;
// false when it met one.
bool append_unpacked(std::string& s, uint32_t v, size_t n) {
  for (size_t i = n; i-- > 0;) {
    const char c = static_cast<char>(v >> (8 * i) & 0xFF);
    if (c == '\0') return false;
    s.push_back(c);
  }
  return true;
}

template <class Copy>
bool same_disk(const Copy& a, const Copy& b) {
  return a.catalogue == b.catalogue && a.disk == b.disk;
}

}  // namespace

CopyKey copy_key(const FileRec& f) {
  CopyKey k;
  k.name = {packed(f.name, 0, 4), packed(f.name, 4, 4)};
  k.ext = packed(f.ext, 0, 3);
  k.size = static_cast<uint32_t>(f.size);
  k.stamp = uint32_t{f.date} << 16 | f.time;
  return k;
}

std::string key_name(const CopyKey& k) {
  std::string s;
  if (append_unpacked(s, k.name[0], 4)) append_unpacked(s, k.name[1], 4);
  return s;
}

std::string key_ext(const CopyKey& k) {
  std::string s;
  append_unpacked(s, k.ext, 3);
  return s;
}

namespace {

uint64_t sha1_hash(const std::array<uint8_t, 20>& s) {
  uint64_t h = 0;
  for (size_t i = 0; i < 8; ++i) h = h << 8 | s[i];  // a SHA-1's bytes are spread already
  return h;
}

}  // namespace

uint32_t Sha1Numbers::number(const std::array<uint8_t, 20>& sha1) {
  if (2 * (sums_.size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = sha1_hash(sha1) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      sums_.push_back(sha1);
      slots_[i] = static_cast<uint32_t>(sums_.size());
      return slots_[i];
    }
    if (sums_[slots_[i] - 1] == sha1) return slots_[i];
  }
}

void Sha1Numbers::grow() {
  slots_.assign(std::max<size_t>(64, 2 * slots_.size()), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t n = 0; n < sums_.size(); ++n) {
    size_t i = sha1_hash(sums_[n]) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(n + 1);
  }
}

namespace {

uint64_t name_hash(const std::array<uint32_t, 3>& n) {
  uint64_t h = (uint64_t{n[0]} << 32 | n[1]) * 0x9E3779B97F4A7C15ULL ^ n[2];
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ULL;
  return h ^ h >> 32;
}

}  // namespace

uint32_t CopyNames::number(const CopyKey& k) {
  const Name n{k.name[0], k.name[1], k.ext};
  if (2 * (names_.size() + 1) > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = name_hash(n) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      names_.push_back(n);
      slots_[i] = static_cast<uint32_t>(names_.size());
      return slots_[i] - 1;
    }
    if (names_[slots_[i] - 1] == n) return slots_[i] - 1;
  }
}

void CopyNames::grow() {
  slots_.assign(std::max<size_t>(64, 2 * slots_.size()), 0);
  const size_t mask = slots_.size() - 1;
  for (size_t n = 0; n < names_.size(); ++n) {
    size_t i = name_hash(names_[n]) & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint32_t>(n + 1);
  }
}

std::vector<uint32_t> CopyNames::rank() {
  std::vector<uint32_t>().swap(slots_);
  std::vector<uint32_t> by_rank(names_.size());
  for (uint32_t n = 0; n < by_rank.size(); ++n) by_rank[n] = n;
  std::sort(by_rank.begin(), by_rank.end(),
            [&](uint32_t a, uint32_t b) { return names_[a] < names_[b]; });
  std::vector<uint32_t> ranks(names_.size());
  std::vector<Name> sorted(names_.size());
  for (uint32_t r = 0; r < by_rank.size(); ++r) {
    ranks[by_rank[r]] = r;
    sorted[r] = names_[by_rank[r]];
  }
  names_ = std::move(sorted);
  return ranks;
}

CopyKey CopyNames::key(uint32_t n) const {
  CopyKey k;
  k.name = {names_[n][0], names_[n][1]};
  k.ext = names_[n][2];
  return k;
}

namespace {

// What the grouping reads of a copy, of either form.
uint32_t sha1_of(const KeyedCopy& c) {
  return c.key.sha1;
}
uint32_t sha1_of(const ShelfCopy& /*c*/) {
  return 0;
}
uint32_t sha1_of(const SummedShelfCopy& c) {
  return c.sha1;
}

uint32_t size_of(const KeyedCopy& c) {
  return c.key.size;
}
uint32_t size_of(const ShelfCopy& c) {
  return c.size;
}

// Before in the order the copies were handed in.
bool handed_before(const KeyedCopy& a, const KeyedCopy& b) {
  return a.order < b.order;
}
bool handed_before(const ShelfCopy& a, const ShelfCopy& b) {
  return a.catalogue != b.catalogue ? a.catalogue < b.catalogue : a.index < b.index;
}

// The same name, extension, size, date and time.
bool same_name(const KeyedCopy& a, const KeyedCopy& b) {
  return a.key.name == b.key.name && a.key.ext == b.key.ext && a.key.size == b.key.size &&
         a.key.stamp == b.key.stamp;
}
bool same_name(const ShelfCopy& a, const ShelfCopy& b) {
  return a.name == b.name && a.size == b.size && a.stamp == b.stamp;
}

// By key, then as handed in.
bool key_before(const KeyedCopy& a, const KeyedCopy& b) {
  if (const auto c = a.key <=> b.key; c != 0) return c < 0;
  return a.order < b.order;
}
template <class Shelf>
bool key_before(const Shelf& a, const Shelf& b) {
  if (a.name != b.name) return a.name < b.name;
  if (a.size != b.size) return a.size < b.size;
  if (a.stamp != b.stamp) return a.stamp < b.stamp;
  if (sha1_of(a) != sha1_of(b)) return sha1_of(a) < sha1_of(b);
  return handed_before(a, b);
}

template <class Copy>
int64_t wasted_by(const Copy& first, size_t copies) {
  return int64_t{size_of(first)} * static_cast<int64_t>(copies - 1);
}

template <class Copies>
bool on_other_disks(const Copies& copies, size_t begin, size_t end) {
  for (size_t i = begin + 1; i < end; ++i)
    if (!same_disk(copies[i], copies[begin])) return true;
  return false;
}

// The groups of one run of a name, extension, size, date and time,
// [begin, end) sorted by SHA-1 (none first); the copies of a group apart
// are moved to the run's end.
template <class Copies>
void groups_of_run(Copies& copies, size_t begin, size_t end, std::vector<CopyGroup>& groups) {
  const size_t known = [&] {
    size_t k = begin;
    while (k < end && sha1_of(copies[k]) == 0) ++k;
    return k;
  }();
  const bool one_sha1 = known == end || sha1_of(copies[known]) == sha1_of(copies[end - 1]);
  if (one_sha1) {
    // Copies with the SHA-1 and without it, in the order they came.
    if (known != begin && known != end)
      std::sort(copies.begin() + static_cast<std::ptrdiff_t>(begin),
                copies.begin() + static_cast<std::ptrdiff_t>(end),
                [](const auto& x, const auto& y) { return handed_before(x, y); });
    if (on_other_disks(copies, begin, end))
      groups.push_back(
          CopyGroup{begin, end, wasted_by(copies[begin], end - begin), known == begin});
    return;
  }
  // Each SHA-1 on more than one disk is a group; the rest go apart, in
  // their order within the run.
  std::vector<bool> grouped(end - begin, false);
  for (size_t b = known, e; b < end; b = e) {
    for (e = b + 1; e < end && sha1_of(copies[e]) == sha1_of(copies[b]);) ++e;
    if (on_other_disks(copies, b, e))
      for (size_t i = b; i < e; ++i) grouped[i - begin] = true;
  }
  std::vector<typename Copies::value_type> run(copies.begin() + static_cast<std::ptrdiff_t>(begin),
                                               copies.begin() + static_cast<std::ptrdiff_t>(end));
  size_t at = begin;
  for (size_t i = 0; i < run.size(); ++i)
    if (grouped[i]) copies[at++] = run[i];
  const size_t apart = at;
  for (size_t i = 0; i < run.size(); ++i)
    if (!grouped[i]) copies[at++] = run[i];
  // The copies apart in the order they were handed in, SHA-1 or none.
  std::sort(copies.begin() + static_cast<std::ptrdiff_t>(apart),
            copies.begin() + static_cast<std::ptrdiff_t>(end),
            [](const auto& x, const auto& y) { return handed_before(x, y); });
  for (size_t b = begin, e; b < apart; b = e) {
    for (e = b + 1; e < apart && sha1_of(copies[e]) == sha1_of(copies[b]);) ++e;
    groups.push_back(CopyGroup{b, e, wasted_by(copies[b], e - b), true});
  }
  if (apart < end && on_other_disks(copies, begin, end))
    groups.push_back(CopyGroup{apart, end, 0, false, true});
}

template <class Copies>
std::vector<CopyGroup> groups_of(Copies& copies, CopyGrouping how) {
  std::vector<CopyGroup> groups;
  if (how == CopyGrouping::kByContent) {
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
      if (sha1_of(a) != sha1_of(b)) return sha1_of(a) < sha1_of(b);
      return handed_before(a, b);
    });
    for (size_t begin = 0, end; begin < copies.size(); begin = end) {
      for (end = begin + 1; end < copies.size() && sha1_of(copies[end]) == sha1_of(copies[begin]);)
        ++end;
      if (sha1_of(copies[begin]) != 0 && on_other_disks(copies, begin, end))
        groups.push_back(CopyGroup{begin, end, wasted_by(copies[begin], end - begin), true});
    }
  } else {
    std::sort(copies.begin(), copies.end(),
              [](const auto& a, const auto& b) { return key_before(a, b); });
    for (size_t begin = 0, end; begin < copies.size(); begin = end) {
      for (end = begin + 1; end < copies.size() && same_name(copies[end], copies[begin]);) ++end;
      groups_of_run(copies, begin, end, groups);
    }
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CopyGroup& a, const CopyGroup& b) { return a.wasted > b.wasted; });
  return groups;
}

}  // namespace

std::vector<CopyGroup> group_copies(std::vector<KeyedCopy>& copies, CopyGrouping how) {
  return groups_of(copies, how);
}

std::vector<CopyGroup> group_copies(std::deque<KeyedCopy>& copies, CopyGrouping how) {
  return groups_of(copies, how);
}

std::vector<CopyGroup> group_copies(std::deque<ShelfCopy>& copies, CopyGrouping how) {
  return groups_of(copies, how);
}

std::vector<CopyGroup> group_copies(std::deque<SummedShelfCopy>& copies, CopyGrouping how) {
  return groups_of(copies, how);
}

}  // namespace disklore
