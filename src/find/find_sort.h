#pragma once
// The sort of the files found across catalogues, by the S command's keys
// compared as filecmp compares them, each file's disk name and path looked
// up in its own catalogue. Files equal by every key keep the order of the
// inputs and of their catalogues.

#include <cstdint>
#include <vector>

#include "database/database.h"
#include "reports/report_state.h"

namespace disklore {

struct FoundFile {
  const Database* db;
  const FileRec* file;
  uint32_t catalogue;  // the input's number
  uint16_t index;      // the file's number in its catalogue
  FileStamp stamp;     // as the selection decoded it
};

void sort_found(std::vector<FoundFile>& found, const SortKeys& keys);

// A hit as the sort across a whole shelf holds it: its sort keys as
// numbers in their order, its catalogue and its file's number there, and no
// record. The records are read again, a part of the order at a time, for
// the output.
struct KeyedHit {
  uint64_t lead[2];
  uint32_t catalogue;  // the input's number
  uint16_t index;      // the file's number among its catalogue's files

  friend bool operator==(const KeyedHit&, const KeyedHit&) = default;
};

// Whether numbers hold every key of `keys` (names, extensions, sizes,
// dates and times, at most two of them), so that the hits sort as KeyedHit.
bool keys_compact(const SortKeys& keys);
KeyedHit keyed_hit(const SortKeys& keys, const FileRec& f, uint32_t catalogue, uint16_t index);
// The order filecmp gives by the keys the hits were made with; hits equal
// by every key in the order of the inputs and of their catalogues.
bool keyed_before(const KeyedHit& a, const KeyedHit& b);

}  // namespace disklore
