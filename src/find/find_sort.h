#pragma once
// The sort of the files found across catalogues, by the S command's keys
// compared as filecmp compares them, each file's disk name and path looked
// up in its own catalogue. Files equal by every key keep the order of the
// inputs and of their catalogues.

#include <array>
#include <cstdint>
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

// A hit as the sort across a whole shelf holds it: its sort keys as
// numbers in their order, its catalogue and its file's number there, and no
// record. The records are read again, a part of the order at a time, for
// the output.
struct KeyedHit {
  // The keys one after another as a 96-bit number, most significant word
  // first; words of four bytes, so that a hit takes 20.
  std::array<uint32_t, 3> key;
  uint32_t catalogue;  // the input's number
  uint16_t index;      // the file's number among its catalogue's files

  friend bool operator==(const KeyedHit&, const KeyedHit&) = default;
};

// Whether one number of 96 bits holds every key of `keys` (names of 64
// bits, extensions of 24, sizes, dates and times of 32), so that the hits
// sort as KeyedHit.
bool keys_compact(const SortKeys& keys);
KeyedHit keyed_hit(const SortKeys& keys, const FileRec& f, uint32_t catalogue, uint16_t index);
// The order filecmp gives by the keys the hits were made with; hits equal
// by every key in the order of the inputs and of their catalogues.
bool keyed_before(const KeyedHit& a, const KeyedHit& b);

}  // namespace disklore
