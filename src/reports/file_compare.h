#pragma once
// The comparison behind filecmp, inline so that the sort's inner loop
// compiles it in place rather than calling out for every pair of files.

#include <cstdint>

#include "database/database.h"
#include "reports/report_state.h"

namespace disklore::file_compare {

// Two zero-terminated strings position by position, the terminator
// included, each byte a signed 8-bit value: bytes 128 to 255 come before
// everything, even the end of a string.
inline int bytes(const char* a, const char* b) {
  for (;; ++a, ++b) {
    signed char x = static_cast<signed char>(*a), y = static_cast<signed char>(*b);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

// A text that may be absent: absent before present.
inline int texts(const Text& a, const Text& b) {
  if (!a || !b) return a ? 1 : (b ? -1 : 0);
  return bytes(a->c_str(), b->c_str());
}

template <class T>
int numbers(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Files a and b by one key number, increasing; 0 for key 0 (none). Two
// files of one disk or one directory share its name, so the name is not
// read for them.
[[gnu::always_inline]] inline int by_key(const Database& db, uint16_t key, const FileRec& a,
                                         const FileRec& b) {
  switch (key) {
    case 1:
      return bytes(a.name.data(), b.name.data());
    case 2:
      return bytes(a.ext.data(), b.ext.data());
    case 3:
      return a.disk == b.disk ? 0 : bytes(db.disk(a.disk).name.data(), db.disk(b.disk).name.data());
    case 4:
      return a.subdir == b.subdir
                 ? 0
                 : bytes(db.dirnames[a.subdir]->c_str(), db.dirnames[b.subdir]->c_str());
    case 5:
      return numbers(a.size, b.size);
    case 6:
      return a.date != b.date ? numbers(a.date, b.date) : numbers(a.time, b.time);
    case 7:
      return texts(a.category, b.category);
    case 8:
      return texts(a.comment, b.comment);
    default:
      return 0;
  }
}

// The keys from entry `from` on: the first that finds a difference
// decides, in its direction. Kept out of the sort's inner loop, which it
// would only swell: most comparisons end at the first key.
[[gnu::noinline]] inline int keys_from(const Database& db, const SortKeys& keys, uint16_t from,
                                       const FileRec& a, const FileRec& b) {
  for (uint16_t i = from; i < keys.count && i < kMaxSortKeys; ++i) {
    int c = by_key(db, keys.key[i], a, b);
    if (c != 0) return c * keys.dir[i];
  }
  return 0;
}

// filecmp.
inline int files(const Database& db, const SortKeys& keys, uint16_t a, uint16_t b) {
  return keys_from(db, keys, 0, db.file(a), db.file(b));
}

// filecmp when the first key number is known to be `First`: the key that
// decides most comparisons is compared without choosing it anew each time.
template <uint16_t First>
int files_first(const Database& db, const SortKeys& keys, uint16_t a, uint16_t b) {
  const FileRec& fa = db.file(a);
  const FileRec& fb = db.file(b);
  int c = by_key(db, First, fa, fb);
  if (c != 0) return c * keys.dir[0];
  return keys_from(db, keys, 1, fa, fb);
}

// Files a of database `da` and b of database `db` by the keys from entry
// `from` on, for a sort across catalogues: the disk names and paths are each looked up in their
// own database; every other key compares the files' own fields.
inline int files_across(const SortKeys& keys, const Database& da, const FileRec& a,
                        const Database& db, const FileRec& b, uint16_t from = 0) {
  for (uint16_t i = from; i < keys.count && i < kMaxSortKeys; ++i) {
    int c;
    switch (keys.key[i]) {
      case 3:
        c = bytes(da.disk(a.disk).name.data(), db.disk(b.disk).name.data());
        break;
      case 4:
        c = bytes(da.dirnames[a.subdir]->c_str(), db.dirnames[b.subdir]->c_str());
        break;
      default:
        c = by_key(da, keys.key[i], a, b);
    }
    if (c != 0) return c * keys.dir[i];
  }
  return 0;
}

}  // namespace disklore::file_compare
