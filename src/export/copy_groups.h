#pragma once
// The grouping behind both duplicates reports, the export's of one
// catalogue and the find's across many: the files whose keys are equal,
// kept on more than one disk, make a group.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "database/records.h"

namespace disklore {

// What makes two files copies of one another: name, extension, size, date
// and time. The names count up to their terminators (what a field holds
// after one is no part of the name) and compare byte by byte as unsigned
// values, which the big-endian packing keeps. The parts compare in the
// order they are declared: a further part is one more member here, filled
// in by copy_key.
struct CopyKey {
  std::array<uint32_t, 2> name{};  // eight bytes, four by four, so the key has no hole
  uint32_t ext = 0;                // three bytes
  uint32_t size = 0;               // unsigned, as the catalogue's sizes are
  uint32_t stamp = 0;              // date, then time

  friend auto operator<=>(const CopyKey&, const CopyKey&) = default;
};

CopyKey copy_key(const FileRec& f);

// The name and the extension the key was made from, up to their
// terminators.
std::string key_name(const CopyKey& k);
std::string key_ext(const CopyKey& k);

// One file handed to the grouping: its key and its place.
struct KeyedCopy {
  CopyKey key;
  uint32_t catalogue = 0;  // among the find's inputs; 0 for the export's one
  uint32_t order = 0;      // its place among all the copies handed in
  uint16_t disk = 0;       // of its catalogue: the same number in another is another disk
  uint16_t subdir = 0;
};

// The copies of one file: [begin, end) of the copies sorted by key.
struct CopyGroup {
  size_t begin = 0, end = 0;
  int64_t wasted = 0;  // the bytes of every copy but one
};

// Sorts `copies` by key (by `order` within one key) and gives the groups
// among them: the runs of one key on more than one disk, most bytes wasted
// first (key order within equal bytes).
std::vector<CopyGroup> group_copies(std::vector<KeyedCopy>& copies);
// The same over copies held in blocks, as the find holds a shelf's: they
// grow without ever being copied whole.
std::vector<CopyGroup> group_copies(std::deque<KeyedCopy>& copies);

}  // namespace disklore
