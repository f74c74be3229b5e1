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

uint32_t SortTexts::number(std::string_view text) {
  const auto [at, added] =
      numbers_.try_emplace(std::string(text), static_cast<uint32_t>(texts_.size() + 1));
  if (added) texts_.emplace_back(text);
  return at->second;
}

std::vector<uint32_t> SortTexts::ranks() const {
  std::vector<uint32_t> order(texts_.size());
  for (uint32_t n = 0; n < order.size(); ++n) order[n] = n;
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return file_compare::bytes(texts_[a].c_str(), texts_[b].c_str()) < 0;
  });
  std::vector<uint32_t> ranks(texts_.size());
  uint32_t rank = 0;
  for (size_t r = 0; r < order.size(); ++r) {
    if (r == 0 || file_compare::bytes(texts_[order[r - 1]].c_str(), texts_[order[r]].c_str()) != 0)
      ++rank;
    ranks[order[r]] = rank;
  }
  return ranks;
}

unsigned sort_words(const SortKeys& keys) {
  unsigned words = 0;
  for (uint16_t k = 0; k < keys.count && k < kMaxSortKeys; ++k) words += keys.key[k] == 1 ? 2 : 1;
  return words;
}

std::vector<bool> text_words(const SortKeys& keys) {
  std::vector<bool> texts;
  for (uint16_t k = 0; k < keys.count && k < kMaxSortKeys; ++k) {
    if (keys.key[k] == 1) texts.push_back(false);
    const uint16_t key = keys.key[k];
    texts.push_back(key == 3 || key == 4 || key == 7 || key == 8);
  }
  return texts;
}

void hit_words(const SortKeys& keys, const Database& db, const FileRec& f,
               const std::function<uint32_t(std::string_view)>& text, uint32_t* words) {
  auto of = [&](const Text& t) { return t ? text(t->c_str()) : 0; };
  for (uint16_t k = 0; k < keys.count && k < kMaxSortKeys; ++k) {
    switch (keys.key[k]) {
      case 1: {
        const uint64_t v = lead_of(1, f);
        *words++ = static_cast<uint32_t>(v >> 32);
        *words++ = static_cast<uint32_t>(v);
        break;
      }
      case 3:
        *words++ = text(db.disk(f.disk).name.data());
        break;
      case 4:
        *words++ = text(db.dirnames[f.subdir]->c_str());
        break;
      case 7:
        *words++ = of(f.category);
        break;
      case 8:
        *words++ = of(f.comment);
        break;
      default:
        *words++ = static_cast<uint32_t>(lead_of(keys.key[k], f));
    }
  }
}

void direct_words(const SortKeys& keys, uint32_t* words, unsigned n) {
  unsigned at = 0;
  for (uint16_t k = 0; k < keys.count && k < kMaxSortKeys; ++k) {
    const unsigned of_key = keys.key[k] == 1 ? 2 : 1;
    for (unsigned w = 0; w < of_key && at < n; ++w, ++at)
      if (keys.dir[k] < 0) words[at] = ~words[at];
  }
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
