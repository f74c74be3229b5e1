#pragma once
// The files of one disk on both sides paired by subdirectory path, name and
// extension: of the files sharing a key, the first old one with the first
// new one, the second with the second, and so on, in record order.
//
// Both sides list a disk's files in catalogue order, and a disk read again
// keeps most of them in the same order, so the two lists are walked side
// by side: files of the same key at the heads pair at once, and a file out
// of place is set aside, found again by a short look ahead. What was set
// aside is paired by sorting it; should a key set aside come up at the
// heads again (files sharing a key, some out of place), the disk's files
// are all paired by sorting, so that the pairing is the same either way.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "storage/read_database.h"

namespace disklore {

struct FilePairs {
  // Old and new record numbers; those of one key in record order.
  std::vector<std::pair<uint32_t, uint32_t>> matched;
  // The files of each side that found none, in record order.
  std::vector<uint32_t> old_left, new_left;
};

// Pairs `olds`, files of one disk of `a`, with `news`, files of one disk of
// `b`, each list in record order; appends to `out`.
void pair_files(const LoadedTables& a, std::span<const uint32_t> olds, const LoadedTables& b,
                std::span<const uint32_t> news, FilePairs& out);

}  // namespace disklore
