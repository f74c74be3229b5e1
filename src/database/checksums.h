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

#include <unordered_map>

#include "database/records.h"
#include "platform/sums.h"

namespace disklore {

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
