#pragma once
// A DAT's entries looked up by what a file on the shelf gives: its SHA-1,
// its MD5, its CRC-32 (the size checked after), and its name in any ASCII
// case. Each look-up is a sorted list of 64-bit keys (the checksum's first
// bytes, a hash of the folded name) with their entry numbers, 16 bytes an
// entry; what a key finds is checked against the entry itself.

#include <cstdint>
#include <string_view>
#include <vector>

#include "dat/dat.h"

namespace disklore::dat {

// The size and checksums of a file or an image on the shelf.
struct Sums {
  uint64_t size = 0;
  uint32_t crc = 0;
  Md5 md5{};
  Sha1 sha1{};
  uint8_t has = 0;  // DatHas bits (kHasSize: the size is known)
};

// Whether `sums` is the entry `e`: its size and every checksum the entry
// gives agree (a checksum the entry gives and `sums` lacks does not).
bool agrees(const DatEntry& e, const Sums& sums);

// The last part of a name that holds folders ("Disc 1\track01.bin"):
// what a file on a disk is named.
std::string_view leaf_name(std::string_view name);

class DatIndex {
 public:
  explicit DatIndex(const Dat& dat);

  // The entries `sums` is, in the DAT's order, each once.
  void known(const Sums& sums, std::vector<uint32_t>& out) const;
  // The entries whose leaf name is `name` in any ASCII case (a CHD's,
  // named without its ".chd", that of "NAME.CHD" too), in the DAT's order.
  void named(std::string_view name, std::vector<uint32_t>& out) const;

  const Dat& dat() const { return dat_; }

 private:
  struct Keyed {
    uint64_t key;
    uint32_t entry;
    bool operator<(const Keyed& o) const { return key != o.key ? key < o.key : entry < o.entry; }
  };
  static void equal_keys(const std::vector<Keyed>& list, uint64_t key, std::vector<uint32_t>& out);
  void named_exactly(std::string_view name, bool disks_only, std::vector<uint32_t>& out) const;
  const Dat& dat_;
  std::vector<Keyed> by_sha1_, by_md5_, by_crc_, by_name_;
};

}  // namespace disklore::dat
