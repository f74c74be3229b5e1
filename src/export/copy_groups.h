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
// and time, and of files with checksums their SHA-1. The names count up to their terminators (what
// a field holds after one is no part of the name) and compare byte by byte as unsigned values,
// which the big-endian packing keeps. The parts compare in the order they are declared: a further
// part is one more member here, filled in by copy_key.
struct CopyKey {
  std::array<uint32_t, 2> name{};  // eight bytes, four by four, so the key has no hole
  uint32_t ext = 0;                // three bytes
  uint32_t size = 0;               // unsigned, as the catalogue's sizes are
  uint32_t stamp = 0;              // date, then time
  // The SHA-1 as its number in a table of the SHA-1s met (Sha1Numbers),
  // from 1; 0 when the file has none. A number, not the 20 bytes: a shelf
  // holds millions of keys.
  uint32_t sha1 = 0;

  friend auto operator<=>(const CopyKey&, const CopyKey&) = default;
};

// The numbers of the SHA-1s met, from 1, each SHA-1 held once: 20 bytes
// and a slot of a table of open addressing for each one.
class Sha1Numbers {
 public:
  uint32_t number(const std::array<uint8_t, 20>& sha1);
  size_t size() const { return sums_.size(); }

 private:
  void grow();
  std::vector<std::array<uint8_t, 20>> sums_;
  std::vector<uint32_t> slots_;  // 0 empty, else a number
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
  // Every copy has the one SHA-1 of the group: its bytes are the same.
  bool same_bytes = false;
  // A group apart: files of one name, extension, size, date and time whose
  // bytes differ from those of the run's groups, or are unknown.
  bool apart = false;
};

// A copy as the find holds a shelf's, every field packed: its name and
// extension as their number in the shelf's table of names (CopyNames),
// made their rank before the grouping; its place as its catalogue and its
// number among that catalogue's copies, which orders the copies as they
// were handed in. 22 bytes, where a KeyedCopy takes 36: a shelf holds
// millions.
#pragma pack(push, 2)
struct ShelfCopy {
  uint32_t name = 0;
  uint32_t size = 0;
  uint32_t stamp = 0;  // date, then time
  uint32_t catalogue = 0;
  uint16_t index = 0;
  uint16_t disk = 0;
  uint16_t subdir = 0;
};
// The same with the SHA-1's number (CopyKey::sha1), held only once a
// catalogue of the shelf has checksums: 26 bytes.
struct SummedShelfCopy : ShelfCopy {
  uint32_t sha1 = 0;
};
#pragma pack(pop)

// The names and extensions of a shelf's copies, each held once, numbered
// from 0 as they are met; once every copy is in, ranked in the order of
// their bytes, the order CopyKey gives them.
class CopyNames {
 public:
  uint32_t number(const CopyKey& k);  // of k's name and extension
  // The rank of each number, by number; from then on the table is in rank
  // order and takes no further names.
  std::vector<uint32_t> rank();
  // A key of the name and extension of rank (or number) `n`.
  CopyKey key(uint32_t n) const;
  size_t size() const { return names_.size(); }

 private:
  using Name = std::array<uint32_t, 3>;  // name, then extension, as in CopyKey
  void grow();
  std::vector<Name> names_;
  std::vector<uint32_t> slots_;  // 0 empty, else a number + 1
};

// How copies are grouped:
// - by key: the files of one name, extension, size, date and time. Where
//   the files of such a run have one SHA-1 or none (files without
//   checksums go with them), the run is one group, its bytes the same
//   when every copy has that SHA-1. Where they have two or more, each
//   SHA-1 kept on more than one disk is a group of the same bytes, and
//   the run's other copies (other bytes, or unknown) one group apart, of
//   the same name with other bytes: it wastes nothing.
// - by content: the files of one SHA-1, whatever their names, in the
//   order they were handed in; a file without one is in none.
enum class CopyGrouping { kByKey, kByContent };

// Sorts `copies` by key (by `order` within one key) and gives the groups
// among them: each on more than one disk (a group apart: any), most bytes
// wasted first (key order within equal bytes).
std::vector<CopyGroup> group_copies(std::vector<KeyedCopy>& copies,
                                    CopyGrouping how = CopyGrouping::kByKey);
// The same over copies held in blocks, as the find holds a shelf's: they
// grow without ever being copied whole.
std::vector<CopyGroup> group_copies(std::deque<KeyedCopy>& copies,
                                    CopyGrouping how = CopyGrouping::kByKey);
// The same over a shelf's packed copies, their names ranked: the same
// groups in the same order as KeyedCopy gives, `index` in place of
// `order`.
std::vector<CopyGroup> group_copies(std::deque<ShelfCopy>& copies,
                                    CopyGrouping how = CopyGrouping::kByKey);
std::vector<CopyGroup> group_copies(std::deque<SummedShelfCopy>& copies,
                                    CopyGrouping how = CopyGrouping::kByKey);

}  // namespace disklore
