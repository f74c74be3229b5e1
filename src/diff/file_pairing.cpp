#include "diff/file_pairing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <tuple>

#include "diff/catalogue_diff.h"

namespace disklore {

namespace {

// How far past the heads a file out of place is looked for.
constexpr size_t kLookAhead = 16;

// Two names (or extensions) of their fixed arrays the same up to a NUL.
template <size_t N>
bool same_chars(const std::array<char, N>& x, const std::array<char, N>& y) {
  for (size_t k = 0; k < N; ++k) {
    if (x[k] != y[k]) return false;
    if (x[k] == '\0') return true;
  }
  return true;
}

// A word of text bytes with the bytes from its first NUL on cleared: the
// same for the same text whatever follows the NUL.
inline uint64_t up_to_nul(uint64_t w) {
  const uint64_t zeros = (w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull;
  if (zeros == 0) return w;
  return w & ((uint64_t{1} << (std::countr_zero(zeros) & ~7)) - 1);
}

// A file's name and extension as a bit of a filter of 1024, the same on
// both sides for the same texts (of the name's first eight characters).
inline unsigned filter_bit(const FileRec& r) {
  uint64_t name = 0;
  uint32_t ext = 0;
  std::memcpy(&name, r.name.data(), sizeof name);
  std::memcpy(&ext, r.ext.data(), 3);
  const uint64_t h =
      (up_to_nul(name) * 0x9E3779B97F4A7C15ull) ^ up_to_nul(ext | 0x0101010101000000ull);
  return static_cast<unsigned>((h * 0xBF58476D1CE4E5B9ull) >> 54);
}

// Whether a file of the old side and one of the new have one key; the
// paths of the last two subdirectories compared are remembered, as the
// files of a folder come together.
class SameKey {
 public:
  SameKey(const LoadedTables& a, const LoadedTables& b) : a_(a), b_(b) {}
  bool operator()(uint32_t o, uint32_t n) {
    const FileRec& x = *a_.files[o];
    const FileRec& y = *b_.files[n];
    return (same_arrays(x, y) || (same_chars(x.name, y.name) && same_chars(x.ext, y.ext))) &&
           same_path(x.subdir, y.subdir);
  }

 private:
  // Most often the names and extensions are the same whole, NULs and all.
  static bool same_arrays(const FileRec& x, const FileRec& y) {
    uint64_t p = 0, q = 0;
    uint32_t e = 0, f = 0;
    std::memcpy(&p, x.name.data(), sizeof p);
    std::memcpy(&q, y.name.data(), sizeof q);
    std::memcpy(&e, x.ext.data(), sizeof e);
    std::memcpy(&f, y.ext.data(), sizeof f);
    return p == q && e == f && x.name[8] == y.name[8];
  }
  bool same_path(uint16_t s, uint16_t t) {
    if (s != last_a_ || t != last_b_ || !known_) {
      last_a_ = s, last_b_ = t, known_ = true;
      same_ = diff_path(a_, s) == diff_path(b_, t);
    }
    return same_;
  }
  const LoadedTables& a_;
  const LoadedTables& b_;
  uint16_t last_a_ = 0, last_b_ = 0;
  bool known_ = false, same_ = false;
};

// The key of a file of one side, and its place in the list paired.
struct Item {
  std::string_view path, name, ext;
  size_t at;
  auto key() const { return std::tie(path, name, ext); }
};

std::vector<Item> sorted_keys(const LoadedTables& t, std::span<const uint32_t> files) {
  std::vector<Item> v;
  v.reserve(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const FileRec& r = *t.files[files[i]];
    v.push_back({diff_path(t, r.subdir), r.name_sv(), r.ext_sv(), i});
  }
  std::stable_sort(v.begin(), v.end(),
                   [](const Item& x, const Item& y) { return x.key() < y.key(); });
  return v;
}

// Pairs the lists by sorting both by key: in each run of one key, the
// first with the first, and so on.
void pair_sorted(const LoadedTables& a, std::span<const uint32_t> olds, const LoadedTables& b,
                 std::span<const uint32_t> news, FilePairs& out) {
  const std::vector<Item> x = sorted_keys(a, olds), y = sorted_keys(b, news);
  std::vector<bool> taken_old(olds.size()), taken_new(news.size());
  size_t i = 0, j = 0;
  while (i < x.size() && j < y.size()) {
    if (x[i].key() < y[j].key()) {
      ++i;
    } else if (y[j].key() < x[i].key()) {
      ++j;
    } else {
      taken_old[x[i].at] = taken_new[y[j].at] = true;
      out.matched.emplace_back(olds[x[i].at], news[y[j].at]);
      ++i, ++j;
    }
  }
  for (size_t k = 0; k < olds.size(); ++k)
    if (!taken_old[k]) out.old_left.push_back(olds[k]);
  for (size_t k = 0; k < news.size(); ++k)
    if (!taken_new[k]) out.new_left.push_back(news[k]);
}

// The walk side by side. A pair at the heads is right when no file of its
// key was set aside before it: then as many of its key came before it on
// either side, all paired. Else the walk gives up.
class Walk {
 public:
  Walk(const LoadedTables& a, std::span<const uint32_t> olds, const LoadedTables& b,
       std::span<const uint32_t> news)
      : a_(a), b_(b), olds_(olds), news_(news), same_(a, b) {}

  // False when a key set aside came up at the heads again.
  bool run(std::vector<std::pair<uint32_t, uint32_t>>& matched) {
    size_t i = 0, j = 0;
    while (i < olds_.size() && j < news_.size()) {
      if (same_(olds_[i], news_[j])) {
        if (!pair(olds_[i], news_[j], matched)) return false;
        ++i, ++j;
        continue;
      }
      if (!look_ahead(i, j)) {
        set_aside_old(olds_[i++]);
        set_aside_new(news_[j++]);
      }
    }
    while (i < olds_.size()) set_aside_old(olds_[i++]);
    while (j < news_.size()) set_aside_new(news_[j++]);
    return true;
  }
  std::vector<uint32_t> aside_old, aside_new;

 private:
  // Sets aside the files before the nearest one ahead on either side that
  // has the key of the other side's head; false when none is near, or when
  // the files after both heads pair (a file changed its key in place).
  bool look_ahead(size_t& i, size_t& j) {
    if (i + 1 < olds_.size() && j + 1 < news_.size() && same_(olds_[i + 1], news_[j + 1]))
      return false;
    for (size_t d = 1; d <= kLookAhead; ++d) {
      if (j + d < news_.size() && same_(olds_[i], news_[j + d])) {
        for (const size_t end = j + d; j < end;) set_aside_new(news_[j++]);
        return true;
      }
      if (i + d < olds_.size() && same_(olds_[i + d], news_[j])) {
        for (const size_t end = i + d; i < end;) set_aside_old(olds_[i++]);
        return true;
      }
    }
    return false;
  }
  bool pair(uint32_t o, uint32_t n, std::vector<std::pair<uint32_t, uint32_t>>& matched) {
    if (!aside_old.empty() || !aside_new.empty()) {
      const unsigned bit = filter_bit(*a_.files[o]);
      if ((filter_[bit / 64] >> (bit % 64) & 1u) != 0 && was_set_aside(o, n)) return false;
    }
    matched.emplace_back(o, n);
    return true;
  }
  bool was_set_aside(uint32_t o, uint32_t n) {
    return std::any_of(aside_old.begin(), aside_old.end(),
                       [&](uint32_t p) { return same_(p, n); }) ||
           std::any_of(aside_new.begin(), aside_new.end(), [&](uint32_t q) { return same_(o, q); });
  }
  void mark(const FileRec& r) {
    const unsigned bit = filter_bit(r);
    filter_[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  void set_aside_old(uint32_t o) {
    aside_old.push_back(o);
    mark(*a_.files[o]);
  }
  void set_aside_new(uint32_t n) {
    aside_new.push_back(n);
    mark(*b_.files[n]);
  }

  const LoadedTables& a_;
  const LoadedTables& b_;
  std::span<const uint32_t> olds_, news_;
  SameKey same_;
  std::array<uint64_t, 16> filter_{};
};

}  // namespace

void pair_files(const LoadedTables& a, std::span<const uint32_t> olds, const LoadedTables& b,
                std::span<const uint32_t> news, FilePairs& out) {
  Walk walk(a, olds, b, news);
  const size_t before = out.matched.size();
  if (!walk.run(out.matched)) {
    out.matched.resize(before);
    pair_sorted(a, olds, b, news, out);
    return;
  }
  pair_sorted(a, walk.aside_old, b, walk.aside_new, out);
}

}  // namespace disklore
