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

bool same_disk(const KeyedCopy& a, const KeyedCopy& b) {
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

bool same_name(const CopyKey& a, const CopyKey& b) {
  return a.name == b.name && a.ext == b.ext && a.size == b.size && a.stamp == b.stamp;
}

int64_t wasted_by(const KeyedCopy& first, size_t copies) {
  return int64_t{first.key.size} * static_cast<int64_t>(copies - 1);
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
    while (k < end && copies[k].key.sha1 == 0) ++k;
    return k;
  }();
  const bool one_sha1 = known == end || copies[known].key.sha1 == copies[end - 1].key.sha1;
  if (one_sha1) {
    // Copies with the SHA-1 and without it, in the order they came.
    if (known != begin && known != end)
      std::sort(copies.begin() + static_cast<std::ptrdiff_t>(begin),
                copies.begin() + static_cast<std::ptrdiff_t>(end),
                [](const KeyedCopy& x, const KeyedCopy& y) { return x.order < y.order; });
    if (on_other_disks(copies, begin, end))
      groups.push_back(
          CopyGroup{begin, end, wasted_by(copies[begin], end - begin), known == begin});
    return;
  }
  // Each SHA-1 on more than one disk is a group; the rest go apart, in
  // their order within the run.
  std::vector<bool> grouped(end - begin, false);
  for (size_t b = known, e; b < end; b = e) {
    for (e = b + 1; e < end && copies[e].key.sha1 == copies[b].key.sha1;) ++e;
    if (on_other_disks(copies, b, e))
      for (size_t i = b; i < e; ++i) grouped[i - begin] = true;
  }
  std::vector<KeyedCopy> run(copies.begin() + static_cast<std::ptrdiff_t>(begin),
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
            [](const KeyedCopy& x, const KeyedCopy& y) { return x.order < y.order; });
  for (size_t b = begin, e; b < apart; b = e) {
    for (e = b + 1; e < apart && copies[e].key.sha1 == copies[b].key.sha1;) ++e;
    groups.push_back(CopyGroup{b, e, wasted_by(copies[b], e - b), true});
  }
  if (apart < end && on_other_disks(copies, begin, end))
    groups.push_back(CopyGroup{apart, end, 0, false, true});
}

template <class Copies>
std::vector<CopyGroup> groups_of(Copies& copies, CopyGrouping how) {
  std::vector<CopyGroup> groups;
  if (how == CopyGrouping::kByContent) {
    std::sort(copies.begin(), copies.end(), [](const KeyedCopy& a, const KeyedCopy& b) {
      if (a.key.sha1 != b.key.sha1) return a.key.sha1 < b.key.sha1;
      return a.order < b.order;
    });
    for (size_t begin = 0, end; begin < copies.size(); begin = end) {
      for (end = begin + 1; end < copies.size() && copies[end].key.sha1 == copies[begin].key.sha1;)
        ++end;
      if (copies[begin].key.sha1 != 0 && on_other_disks(copies, begin, end))
        groups.push_back(CopyGroup{begin, end, wasted_by(copies[begin], end - begin), true});
    }
  } else {
    std::sort(copies.begin(), copies.end(), [](const KeyedCopy& a, const KeyedCopy& b) {
      if (const auto c = a.key <=> b.key; c != 0) return c < 0;
      return a.order < b.order;
    });
    for (size_t begin = 0, end; begin < copies.size(); begin = end) {
      for (end = begin + 1; end < copies.size() && same_name(copies[end].key, copies[begin].key);)
        ++end;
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

}  // namespace disklore
