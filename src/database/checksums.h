#pragma once
// The checksums of the catalogue: CRC32, MD5 and SHA-1 of each file that was
// read whole when its disk was added, and of the image files a disk was
// read from. They are kept beside the records, in a table of the database
// keyed by the records themselves, and never inside them: the records'
// sizes are what the core budget charges, and a catalogue without
// checksums costs what it always did. The table is saved beside the
// catalogue in a text file of its own (storage/sum_file.h).
//
// Whoever makes, replaces or releases records keeps the table with them:
// a record released has its checksums dropped first (SumTable::drop_file,
// drop_disk, clear), since a later record may be made at the same place.
// check_invariants holds the table to the live records.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "database/records.h"

namespace disklore {

// The three checksums of one run of bytes, each known or not: a file read
// in full has all three, a compressed disk's header may give its SHA-1
// alone.
struct Sums {
  static constexpr uint8_t kCrc32 = 1, kMd5 = 2, kSha1 = 4, kAll = 7;
  uint8_t known = 0;  // the kCrc32, kMd5 and kSha1 bits of those known
  uint32_t crc32 = 0;
  std::array<uint8_t, 16> md5{};
  std::array<uint8_t, 20> sha1{};

  bool has(uint8_t which) const { return (known & which) == which; }
  bool any() const { return known != 0; }
  friend bool operator==(const Sums&, const Sums&) = default;
};

enum class SumKind { kCrc32, kMd5, kSha1 };

// One checksum in lower-case hex (8, 32 or 40 digits); empty when unknown.
std::string sum_hex(const Sums& s, SumKind kind);

// Reads one checksum from hex (either case, exactly 8, 32 or 40 digits)
// into `into`, marking it known; false, `into` unchanged, when the text is
// not that.
[[nodiscard]] bool parse_sum_hex(std::string_view hex, SumKind kind, Sums* into);

// What a disk was read from, as a collector's list of dumps names it: one
// image file with its size and checksums.
struct ImageSums {
  // The file's name without its folders ("GAME.IMG"); for a disk that is
  // one partition of the image, the name and ":N", N counted from 1
  // ("HD.VHD:2").
  std::string name;
  uint64_t size = 0;
  Sums sums;

  // The name without a partition's ":N".
  std::string_view file_name() const;
};

// The images of one disk, in this order: first the image as the sets hold
// it (the image inside when a container wraps it, the CUE sheet of a CUE
// set, else the file as it lies), then the others (the container as it
// lies, each BIN of the set, the data SHA-1 a compressed CD's header
// gives).
using DiskImages = std::vector<ImageSums>;

class SumTable {
 public:
  // The checksums of file record `r`; none when it has none.
  const Sums* file(const FileRec& r) const;
  // Sets them; a value with none known drops them.
  void set_file(const FileRec& r, const Sums& s);
  void drop_file(const FileRec& r);

  // The images of disk record `d`; empty when none are known.
  const DiskImages& images(const DiskRec& d) const;
  void set_images(const DiskRec& d, DiskImages images);
  // The images of `d` go; its files' checksums are dropped one by one.
  void drop_disk(const DiskRec& d);

  void clear();
  bool empty() const { return files_.empty() && disks_.empty(); }
  size_t file_count() const { return files_.size(); }
  size_t disk_count() const { return disks_.size(); }

  // Every record the table names, for the invariants' check.
  template <class F>
  void for_each_file(F f) const {
    for (const auto& [rec, s] : files_) f(rec);
  }
  template <class F>
  void for_each_disk(F f) const {
    for (const auto& [rec, i] : disks_) f(rec);
  }

 private:
  std::unordered_map<const FileRec*, Sums> files_;
  std::unordered_map<const DiskRec*, DiskImages> disks_;
};

}  // namespace disklore
