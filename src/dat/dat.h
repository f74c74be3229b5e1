#pragma once
// A DAT: the list of known dumps a preservation group publishes, each set
// (a game, a machine, a disc) with its entries (a ROM, a track, a CHD) and
// their size and checksums. Every entry is held once, in a fixed record of
// binary checksums; the names of the entries and sets lie one after another
// in blocks of their own, so that a DAT of a million entries costs about
// 90 bytes an entry whatever its text.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace disklore::dat {

// The longest name of a set or an entry taken; a longer one is a fault of
// the DAT, which is refused.
inline constexpr size_t kLongestName = 1024;

// What an entry gives (DatEntry::has).
enum DatHas : uint8_t {
  kHasSize = 1,
  kHasCrc = 2,
  kHasMd5 = 4,
  kHasSha1 = 8,
};

using Md5 = std::array<uint8_t, 16>;
using Sha1 = std::array<uint8_t, 20>;

// A name in the DAT's blocks of names.
struct NameRef {
  uint32_t at = 0;
  uint16_t length = 0;
};

struct DatEntry {
  Sha1 sha1{};
  Md5 md5{};
  uint32_t crc = 0;
  uint64_t size = 0;
  uint32_t set = 0;  // its number among the DAT's sets
  NameRef name;
  uint8_t has = 0;    // DatHas bits
  bool disk = false;  // a CHD, named without its ".chd"
  uint16_t leaf = 0;  // where the name's last part begins, after its folders
};

// Held by the million: its size is what the README counts.
static_assert(sizeof(DatEntry) == 64);

struct DatSet {
  NameRef name;
  uint32_t first = 0;  // its first entry; the next set's first ends them
};

// Names kept one after another in blocks that never move.
class NameBlocks {
 public:
  NameRef add(std::string_view name);
  std::string_view get(NameRef ref) const;
  size_t bytes() const { return blocks_.size() * kBlock; }
  // Takes the blocks of `other` after these: what adds to the names'
  // places (NameRef::at) of `other`.
  uint32_t take(NameBlocks&& other);

 private:
  static constexpr size_t kBlock = size_t{64} << 10;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t used_ = kBlock;  // in the last block
};

struct Dat {
  std::string path;  // as named on the command line
  std::string name;  // its header's name; the path when it has none
  std::vector<DatSet> sets;
  std::deque<DatEntry> entries;  // in the DAT's order, set by set
  NameBlocks names;

  std::string_view entry_name(const DatEntry& e) const { return names.get(e.name); }
  // The name's last part ("Disc 1\track01.bin" as "track01.bin").
  std::string_view entry_leaf(const DatEntry& e) const { return entry_name(e).substr(e.leaf); }
  std::string_view set_name(uint32_t set) const { return names.get(sets[set].name); }
  // The entries of set `set`: [first, end).
  uint32_t set_end(uint32_t set) const {
    return set + 1 < sets.size() ? sets[set + 1].first : static_cast<uint32_t>(entries.size());
  }
};

}  // namespace disklore::dat
