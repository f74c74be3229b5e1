#pragma once
// What both DAT targets check of a DAT read from arbitrary bytes: read or
// refused, never a crash; a DAT read holds entries whose names are within
// their bounds, each in a set, found again by its own checksums and name.

#include <cstdlib>
#include <string>
#include <vector>

#include "dat/dat.h"
#include "dat/dat_file.h"
#include "dat/dat_index.h"

namespace disklore::fuzz {

inline void check_dat(const std::string& bytes) {
  dat::Dat d;
  std::string why;
  if (!dat::read_dat_bytes(bytes, "fuzz.dat", d, &why)) {
    if (why.empty() || !d.entries.empty()) std::abort();
    return;
  }
  const dat::DatIndex index(d);
  std::vector<uint32_t> found;
  for (size_t i = 0; i < d.entries.size() && i < 64; ++i) {
    const dat::DatEntry& e = d.entries[i];
    if (e.set >= d.sets.size() || d.entry_name(e).size() > dat::kLongestName) std::abort();
    dat::Sums s{e.size, e.crc, e.md5, e.sha1, e.has};
    found.clear();
    index.known(s, found);
    bool self = false;
    for (uint32_t f : found) self = self || f == i;
    if (!self) std::abort();
    found.clear();
    index.named(dat::leaf_name(d.entry_name(e)), found);
    if (found.empty()) std::abort();
  }
}

}  // namespace disklore::fuzz
