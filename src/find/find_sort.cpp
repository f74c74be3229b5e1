#include "find/find_sort.h"

#include <algorithm>

#include "reports/file_compare.h"

namespace disklore {

namespace {

// A name or extension of `n` bytes as a number that orders as
// file_compare::bytes orders the field: each byte a signed value (80h-FFh
// before the terminator, the terminator before 01h-7Fh), nothing after the
// terminator.
template <size_t N>
uint64_t field_order(const std::array<char, N>& field, size_t n) {
  uint64_t v = 0;
  bool ended = false;
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<uint8_t>(field[i]);
    v = v << 8 | (ended ? 0 : static_cast<uint8_t>(b ^ 0x80));
    ended = ended || b == 0;
  }
  return v;
}

// The first key of a file as a number in its order, when it is one that a
// number holds whole (name, extension, size, date and time); else none,
// and every comparison reads the files.
bool leads(uint16_t key) {
  return key == 1 || key == 2 || key == 5 || key == 6;
}

uint64_t lead_of(uint16_t key, const FileRec& f) {
  switch (key) {
    case 1:
      return field_order(f.name, 8);  // the ninth byte is always the end
    case 2:
      return field_order(f.ext, 3);
    case 5:
      return f.size;
    case 6:
      return uint64_t{f.date} << 16 | f.time;
    default:
      return 0;
  }
}

struct Entry {
  uint64_t lead[2];
  uint32_t at;  // into the files found, which are in input order
};

}  // namespace

namespace {

// The bits a key's number takes.
unsigned width_of(uint16_t key) {
  switch (key) {
    case 1:
      return 64;
    case 2:
      return 24;
    default:
      return 32;
  }
}

}  // namespace

bool keys_compact(const SortKeys& keys) {
  if (keys.count > 2) return false;
  unsigned bits = 0;
  for (uint16_t k = 0; k < keys.count; ++k) {
    if (!leads(keys.key[k])) return false;
    bits += width_of(keys.key[k]);
  }
  return bits <= 96;
}

KeyedHit keyed_hit(const SortKeys& keys, const FileRec& f, uint32_t catalogue, uint16_t index) {
  // Most significant word first: hi holds the top 32 bits, lo the rest.
  uint64_t hi = 0, lo = 0;
  for (uint16_t k = 0; k < keys.count && k < 2; ++k) {
    const unsigned w = width_of(keys.key[k]);
    const uint64_t mask = w == 64 ? ~uint64_t{0} : (uint64_t{1} << w) - 1;
    uint64_t v = lead_of(keys.key[k], f) & mask;
    if (keys.dir[k] < 0) v = ~v & mask;
    // (hi, lo) <<= w, then v in the low bits.
    hi = w == 64 ? lo : (hi << w | lo >> (64 - w));
    lo = w == 64 ? v : (lo << w | v);
  }
  return KeyedHit{
      {static_cast<uint32_t>(hi), static_cast<uint32_t>(lo >> 32), static_cast<uint32_t>(lo)},
      catalogue,
      index};
}

bool keyed_before(const KeyedHit& a, const KeyedHit& b) {
  if (a.key != b.key) return a.key < b.key;
  if (a.catalogue != b.catalogue) return a.catalogue < b.catalogue;
  return a.index < b.index;
}

void sort_found(std::vector<FoundFile>& found, const SortKeys& keys) {
  // The first two keys, when numbers hold them, are taken out into a small
  // entry, so that most comparisons read no file; the files are put in
  // order once at the end.
  uint16_t taken = 0;
  while (taken < 2 && taken < keys.count && leads(keys.key[taken])) ++taken;
  std::vector<Entry> order(found.size());
  for (uint32_t i = 0; i < order.size(); ++i) {
    Entry& e = order[i];
    e.at = i;
    for (uint16_t k = 0; k < 2; ++k) {
      e.lead[k] = k < taken ? lead_of(keys.key[k], *found[i].file) : 0;
      if (k < taken && keys.dir[k] < 0) e.lead[k] = ~e.lead[k];
    }
  }
  std::sort(order.begin(), order.end(), [&](const Entry& a, const Entry& b) {
    if (a.lead[0] != b.lead[0]) return a.lead[0] < b.lead[0];
    if (a.lead[1] != b.lead[1]) return a.lead[1] < b.lead[1];
    if (taken < keys.count) {
      const FoundFile& x = found[a.at];
      const FoundFile& y = found[b.at];
      const int c = file_compare::files_across(keys, *x.db, *x.file, *y.db, *y.file, taken);
      if (c != 0) return c < 0;
    }
    return a.at < b.at;
  });
  std::vector<FoundFile> sorted;
  sorted.reserve(found.size());
  for (const Entry& e : order) sorted.push_back(found[e.at]);
  found = std::move(sorted);
}

}  // namespace disklore
