#include "indexing/carry_over.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace disklore {

namespace {

bool same_place(const Database& db, const FileRec& a, const FileRec& b) {
  return a.name_sv() == b.name_sv() && a.ext_sv() == b.ext_sv() &&
         *db.dirnames[a.subdir] == *db.dirnames[b.subdir];
}

// FNV-1a, continued from `h`.
uint64_t hash_bytes(uint64_t h, std::string_view s) {
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// Where a file sits by name, extension and path text, as one number: files
// in the same place always have the same number, and files with the same
// number are compared in full. The path of each subdirectory is hashed
// once: a disk has far fewer of them than files.
class PlaceHash {
 public:
  explicit PlaceHash(const Database& db) : db_(db), paths_(db.ns), known_(db.ns) {}

  uint64_t operator()(const FileRec& f) {
    uint64_t h = hash_bytes(0xcbf29ce484222325ull, f.name_sv());
    h = hash_bytes(h * 31 + 1, f.ext_sv());
    return h ^ path(f.subdir);
  }

 private:
  uint64_t path(uint16_t k) {
    if (!known_[k]) {
      paths_[k] = hash_bytes(0x84222325cbf29ce4ull, *db_.dirnames[k]) * 0x9E3779B97F4A7C15ull;
      known_[k] = true;
    }
    return paths_[k];
  }

  const Database& db_;
  std::vector<uint64_t> paths_;
  std::vector<bool> known_;
};

// A new copy of `from` into `to`; false when core ran out. An absent text
// leaves `to` as it is.
bool copy_text(CoreMeter& core, const Text& from, Text& to) {
  if (!from) return true;
  Text copy = make_text(core, *from);
  if (!copy) return false;
  to = std::move(copy);
  return true;
}

}  // namespace

// Every old file with a comment or a category, in number order, hands them
// to every new file in its place, in number order: when names repeat, a
// later old file's text replaces an earlier one's. The new files are looked
// up through an index sorted by place number and file number, so that the
// copies are made in that same order, one pass over each disk's files.
bool carry_over(Context& ctx, uint16_t old_disk, uint16_t first_new) {
  Database& db = ctx.db;
  PlaceHash place(db);
  std::vector<std::pair<uint64_t, uint16_t>> index;
  index.reserve(static_cast<size_t>(db.nf - first_new));
  for (uint16_t g = first_new; g < db.nf; ++g) index.emplace_back(place(db.file(g)), g);
  std::sort(index.begin(), index.end());
  for (uint16_t f = 0; f < first_new; ++f) {
    const FileRec& old = db.file(f);
    if (old.disk != old_disk || (!old.comment && !old.category)) continue;
    const uint64_t h = place(old);
    auto it = std::lower_bound(index.begin(), index.end(), std::pair<uint64_t, uint16_t>(h, 0));
    for (; it != index.end() && it->first == h; ++it) {
      FileRec& now = db.file(it->second);
      if (!same_place(db, old, now)) continue;
      if (!copy_text(ctx.core(), old.comment, now.comment)) return false;
      if (!copy_text(ctx.core(), old.category, now.category)) return false;
    }
  }
  return true;
}

}  // namespace disklore
