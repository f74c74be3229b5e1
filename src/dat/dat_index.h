#pragma once
// A DAT's entries looked up by what a file on the shelf gives: its SHA-1,
// its MD5, its CRC-32 (the size checked after), and its name in any ASCII
// case. Each look-up is a table of 64-bit keys (the checksum's first
// bytes, a hash of the folded name) with their entry numbers, open
// addressing at most half full, 16 to 32 bytes an entry: one look-up costs a
// miss of the cache or two, where a search of a sorted list costs one a
// step. What a key finds is checked against the entry itself.

#include <cstdint>
#include <optional>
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
  // The first of those in the DAT's order, or none: what a bad dump is
  // reported against, looked up without gathering the others (a name
  // such as "README.TXT" may be that of thousands of entries).
  std::optional<uint32_t> first_named(std::string_view name) const;

  const Dat& dat() const { return dat_; }

 private:
  // Entries by key; those of one key in the DAT's order.
  class KeyTable {
   public:
    void reserve(size_t n);
    void add(uint64_t key, uint32_t entry);
    void equal(uint64_t key, std::vector<uint32_t>& out) const;
    // Whether the key may be in the table: a bit of a small filter, kept
    // in the cache, where the table's slot would cost a miss.
    bool may_hold(uint64_t key) const {
      if (filter_.empty()) return false;
      const uint64_t bit = (key * 0xC2B2AE3D27D4EB4Fu) >> filter_shift_;
      return (filter_[bit >> 6] >> (bit & 63)) & 1;
    }
    template <class Fn>
    std::optional<uint32_t> first(uint64_t key, Fn is) const {
      if (!may_hold(key)) return std::nullopt;
      const uint32_t t = tag(key);
      for (size_t at = home(key);; at = (at + 1) & mask_) {
        const Slot& s = slots_[at];
        if (s.entry == 0) return std::nullopt;
        if (s.tag == t && is(s.entry - 1)) return s.entry - 1;
      }
    }

   private:
    // A key's high half: what a slot keeps of it, the rest told by the
    // slot's place; what it finds is checked against the entry anyway.
    struct Slot {
      uint32_t tag = 0;
      uint32_t entry = 0;  // its number + 1; 0 for an empty slot
    };
    static uint32_t tag(uint64_t key) {
      return static_cast<uint32_t>(key >> 32) ^ static_cast<uint32_t>(key);
    }
    size_t home(uint64_t key) const {
      return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> shift_) & mask_;
    }
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int shift_ = 0;
    std::vector<uint64_t> filter_;  // 8 bits an entry
    int filter_shift_ = 0;
  };
  // Keeps of out[from...] the entries `sums` agrees with, each once.
  void finish_known(const Sums& sums, size_t from, std::vector<uint32_t>& out) const;
  void named_exactly(std::string_view name, bool disks_only, std::vector<uint32_t>& out) const;
  std::optional<uint32_t> first_exactly(std::string_view name, bool disks_only) const;
  const Dat& dat_;
  KeyTable by_sha1_, by_md5_, by_crc_, by_name_;
  // Every entry gives a SHA-1 (or an MD5): a file that has one is looked
  // up by it alone, as most DATs allow.
  bool every_sha1_ = false, every_md5_ = false;
};

}  // namespace disklore::dat
