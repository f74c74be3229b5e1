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

template <class Copies>
std::vector<CopyGroup> groups_of(Copies& copies) {
  std::sort(copies.begin(), copies.end(), [](const KeyedCopy& a, const KeyedCopy& b) {
    if (const auto c = a.key <=> b.key; c != 0) return c < 0;
    return a.order < b.order;
  });
  std::vector<CopyGroup> groups;
  for (size_t begin = 0, end; begin < copies.size(); begin = end) {
    const KeyedCopy& first = copies[begin];
    bool other_disk = false;
    for (end = begin + 1; end < copies.size() && copies[end].key == first.key; ++end)
      other_disk = other_disk || !same_disk(copies[end], first);
    if (other_disk)
      groups.push_back(
          CopyGroup{begin, end, int64_t{first.key.size} * static_cast<int64_t>(end - begin - 1)});
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const CopyGroup& a, const CopyGroup& b) { return a.wasted > b.wasted; });
  return groups;
}

}  // namespace

std::vector<CopyGroup> group_copies(std::vector<KeyedCopy>& copies) {
  return groups_of(copies);
}

std::vector<CopyGroup> group_copies(std::deque<KeyedCopy>& copies) {
  return groups_of(copies);
}

}  // namespace disklore
