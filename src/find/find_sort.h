#pragma once
// The sort of the files found across catalogues, by the S command's keys
// compared as filecmp compares them, each file's disk name and path looked
// up in its own catalogue. Files equal by every key keep the order of the
// inputs and of their catalogues.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/database.h"
#include "platform/sums.h"
#include "reports/report_state.h"

namespace disklore {

struct FoundFile {
  const Database* db;
  const FileRec* file;
  uint32_t catalogue;          // the input's number
  uint16_t index;              // the file's number in its catalogue
  FileStamp stamp;             // as the selection decoded it
  const Sums* sums = nullptr;  // its checksums, when its checksums file was read
};

void sort_found(std::vector<FoundFile>& found, const SortKeys& keys);

// A hit as the sort across a whole shelf holds it: its sort keys as `W`
// words in their order (sort_words), its catalogue and its file's number
// there, and no record. The records are read again, a part of the order at
// a time, for the output.
template <unsigned W>
struct KeyedHit {
  std::array<uint32_t, W> key;
  uint32_t catalogue;  // the input's number
  uint16_t index;      // the file's number among its catalogue's files
};

// The order filecmp gives by the keys the hits were made with; hits equal
// by every key in the order of the inputs and of their catalogues.
template <unsigned W>
bool keyed_before(const KeyedHit<W>& a, const KeyedHit<W>& b) {
  if (a.key != b.key) return a.key < b.key;
  if (a.catalogue != b.catalogue) return a.catalogue < b.catalogue;
  return a.index < b.index;
}

// The words a hit's keys take: two for a name, one for any other key.
unsigned sort_words(const SortKeys& keys);
constexpr unsigned kMostSortWords = kMaxSortKeys + 1;
// The most words a hit holds while the shelf is sorted (20 bytes a hit):
// by keys of more words, the hits equal by these are put in order by the
// rest as their records are read again for the output.
constexpr unsigned kHeldSortWords = 3;

// The texts the keys compare (disk names, paths, categories, comments),
// each held once and numbered from 1 as met; ranked, each number's rank
// from 1 in the order file_compare::bytes gives, equal texts one rank.
class SortTexts {
 public:
  uint32_t number(std::string_view text);
  // The rank of each text, by its number less one.
  std::vector<uint32_t> ranks() const;
  const std::vector<std::string>& texts() const { return texts_; }

 private:
  std::vector<std::string> texts_;
  std::unordered_map<std::string, uint32_t> numbers_;
};

// The words of file `f` of `db` by `keys`, `sort_words(keys)` of them into
// `words`, each in its order increasing: numbers for names, extensions,
// sizes, dates and times; for texts `text(t)`, 0 for an absent one.
void hit_words(const SortKeys& keys, const Database& db, const FileRec& f,
               const std::function<uint32_t(std::string_view)>& text, uint32_t* words);
// Which of the words hold a text's number.
std::vector<bool> text_words(const SortKeys& keys);
// Turns the words of each key sorted in decreasing order, so that every
// word sorts increasing: the first `n` words.
void direct_words(const SortKeys& keys, uint32_t* words, unsigned n);

}  // namespace disklore
