#include "indexing/carry_over.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <tuple>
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

namespace {

// What a file is, wherever it lies: name, extension, size, date and time.
struct Stamp {
  std::string_view name, ext;
  uint32_t size;
  uint16_t date, time;
  uint16_t file;
  auto key() const { return std::tie(name, ext, size, date, time); }
};

Stamp stamp_of(const Database& db, uint16_t f) {
  const FileRec& r = db.file(f);
  return {r.name_sv(), r.ext_sv(), r.size, r.date, r.time, f};
}

// The files of `files` that fit nothing at their place on the other side
// (`others`), sorted by what they are.
std::vector<Stamp> homeless(const Database& db, const std::vector<uint16_t>& files,
                            const std::vector<uint16_t>& others) {
  PlaceHash place(db);
  std::vector<std::pair<uint64_t, uint16_t>> taken;
  taken.reserve(others.size());
  for (uint16_t g : others) taken.emplace_back(place(db.file(g)), g);
  std::sort(taken.begin(), taken.end());
  std::vector<Stamp> out;
  for (uint16_t f : files) {
    const FileRec& r = db.file(f);
    const uint64_t h = place(r);
    bool found = false;
    auto it = std::lower_bound(taken.begin(), taken.end(), std::pair<uint64_t, uint16_t>(h, 0));
    for (; it != taken.end() && it->first == h && !found; ++it)
      found = same_place(db, r, db.file(it->second));
    if (!found) out.push_back(stamp_of(db, f));
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Stamp& a, const Stamp& b) { return a.key() < b.key(); });
  return out;
}

using StampKey = std::tuple<std::string_view, std::string_view, uint32_t, uint16_t, uint16_t>;

StampKey key_of(const Stamp& s) {
  return {s.name, s.ext, s.size, s.date, s.time};
}

// The files that fit one another where checksums are known: two files that
// both have a SHA-1 fit when it is the same, whatever their names; any
// other two when their name, extension, size, date and time are. A file
// is handed over when the old one fits exactly one new one and that new
// one exactly one old one.
class Fits {
 public:
  Fits(const Database& db, const std::vector<Stamp>& files) : db_(db) {
    for (const Stamp& s : files) {
      by_stamp_[key_of(s)].push_back(s.file);
      if (const auto* h = sha1(s.file))
        by_sha1_[*h].push_back(s.file);
      else
        by_stamp_unsummed_[key_of(s)].push_back(s.file);
    }
  }
  const std::array<uint8_t, 20>* sha1(uint16_t f) const {
    const Sums* s = db_.sums.file(db_.file(f));
    return s && s->has(Sums::kSha1) ? &s->sha1 : nullptr;
  }
  // The files of this side that fit `other` of the other side, told up to
  // two.
  std::vector<uint16_t> fitting(const Stamp& other,
                                const std::array<uint8_t, 20>* other_sha1) const {
    std::vector<uint16_t> out;
    auto take = [&](const auto& map, const auto& key) {
      auto it = map.find(key);
      if (it == map.end()) return;
      for (size_t k = 0; k < it->second.size() && out.size() < 2; ++k) out.push_back(it->second[k]);
    };
    if (other_sha1) {
      take(by_sha1_, *other_sha1);
      take(by_stamp_unsummed_, key_of(other));
    } else {
      take(by_stamp_, key_of(other));
    }
    return out;
  }

 private:
  const Database& db_;
  std::map<StampKey, std::vector<uint16_t>> by_stamp_, by_stamp_unsummed_;
  std::map<std::array<uint8_t, 20>, std::vector<uint16_t>> by_sha1_;
};

bool carry_by_sums(Context& ctx, const std::vector<Stamp>& gone, const std::vector<Stamp>& come) {
  Database& db = ctx.db;
  const Fits old_side(db, gone), new_side(db, come);
  for (const Stamp& o : gone) {
    const FileRec& old = db.file(o.file);
    if (!old.comment && !old.category) continue;
    const std::vector<uint16_t> to = new_side.fitting(o, old_side.sha1(o.file));
    if (to.size() != 1) continue;
    const std::vector<uint16_t> back = old_side.fitting(stamp_of(db, to[0]), new_side.sha1(to[0]));
    if (back.size() != 1) continue;
    FileRec& now = db.file(to[0]);
    if (!copy_text(ctx.core(), old.comment, now.comment)) return false;
    if (!copy_text(ctx.core(), old.category, now.category)) return false;
  }
  return true;
}

}  // namespace

bool carry_over_moved(Context& ctx, uint16_t old_disk, uint16_t first_new) {
  Database& db = ctx.db;
  std::vector<uint16_t> old_files, new_files;
  for (uint16_t f = 0; f < first_new; ++f)
    if (db.file(f).disk == old_disk) old_files.push_back(f);
  for (uint16_t g = first_new; g < db.nf; ++g) new_files.push_back(g);
  // Every old file counts in the ties, with a text or without; only those
  // with one hand anything over.
  const std::vector<Stamp> gone = homeless(db, old_files, new_files);
  const std::vector<Stamp> come = homeless(db, new_files, old_files);
  if (!db.sums.empty()) return carry_by_sums(ctx, gone, come);
  size_t i = 0, j = 0;
  while (i < gone.size() && j < come.size()) {
    if (gone[i].key() < come[j].key()) {
      ++i;
    } else if (come[j].key() < gone[i].key()) {
      ++j;
    } else {
      size_t ie = i, je = j;
      while (ie < gone.size() && gone[ie].key() == gone[i].key()) ++ie;
      while (je < come.size() && come[je].key() == come[j].key()) ++je;
      if (ie - i == 1 && je - j == 1) {
        const FileRec& old = db.file(gone[i].file);
        FileRec& now = db.file(come[j].file);
        if (!copy_text(ctx.core(), old.comment, now.comment)) return false;
        if (!copy_text(ctx.core(), old.category, now.category)) return false;
      }
      i = ie, j = je;
    }
  }
  return true;
}

}  // namespace disklore
