#include "reports/sorting.h"

namespace disklore {

namespace {

// Two zero-terminated strings position by position, the terminator
// included, each byte a signed 8-bit value: bytes 128 to 255 come before
// everything, even the end of a string.
int compare_bytes(const char* a, const char* b) {
  for (;; ++a, ++b) {
    signed char x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// A text that may be absent: absent before present.
int compare_texts(const Text& a, const Text& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return compare_bytes(a->c_str(), b->c_str());
}

template <class T>
int compare_numbers(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Files a and b by one key number, increasing; 0 for key 0 (none).
int compare_by(const Database& db, uint16_t key, const FileRec& a, const FileRec& b) {
  switch (key) {
    case 1:
      return compare_bytes(a.name.data(), b.name.data());
    case 2:
      return compare_bytes(a.ext.data(), b.ext.data());
    case 3:
      return a.disk == b.disk
                 ? 0
                 : compare_bytes(db.disk(a.disk).name.data(), db.disk(b.disk).name.data());
    case 4:
      return a.subdir == b.subdir
                 ? 0
                 : compare_bytes(db.dirnames[a.subdir]->c_str(), db.dirnames[b.subdir]->c_str());
    case 5:
      return compare_numbers(a.size, b.size);
    case 6:
      return a.date != b.date ? compare_numbers(a.date, b.date) : compare_numbers(a.time, b.time);
    case 7:
      return compare_texts(a.category, b.category);
    case 8:
      return compare_texts(a.comment, b.comment);
    default:
      return 0;
  }
}

}  // namespace

int filecmp(const Database& db, const SortKeys& keys, uint16_t a, uint16_t b) {
  const FileRec& fa = db.file(a);
  const FileRec& fb = db.file(b);
  for (uint16_t i = 0; i < keys.count && i < kMaxSortKeys; ++i) {
    int c = compare_by(db, keys.key[i], fa, fb);
    if (c != 0) return c * keys.dir[i];
  }
  return 0;
}

}  // namespace disklore
