#pragma once
// What changed between two catalogues, disk by disk and file by file.
//
// Disks are matched by their whole 11-character names, disks of the same
// name paired in record order. A disk of the old side left unmatched and
// one of the new side with the same space, counts and files (path, name,
// extension, size, date and time) are one disk renamed, when no other
// unmatched disk has them too; any other unmatched disk was removed or
// added, and its files are not listed one by one.
//
// The files of a disk on both sides are matched by subdirectory path, name
// and extension, files sharing that key paired in record order. A matched
// file is changed when its size, date or time differ, commented when its
// comment or category differ (both may hold). Of the files left, one old
// and one new of the same disk with the same name, extension, size, date
// and time moved from one path to the other when no other file left on
// either side has them; the rest were removed and added.
//
// With the checksums of both sides (DiffSums), a file with a SHA-1 is its
// bytes: one of the old side and one of the new with the same SHA-1 moved
// whatever their names (files without one move by name and stamp as
// above; a file with one and a file without are never a move), and a
// matched file whose SHA-1s differ is changed, "sha1" named among its
// differences.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "database/checksums.h"
#include "storage/read_database.h"

namespace disklore {

enum class ChangeKind {
  kDiskAdded,
  kDiskRemoved,
  kDiskRenamed,
  kDiskChanged,
  kAdded,
  kRemoved,
  kChanged,
  kCommented,
  kMoved,
};
inline constexpr size_t kChangeKinds = 9;

// The fields whose differences a change names.
enum DiffField : uint16_t {
  kDiffSize = 1 << 0,
  kDiffDate = 1 << 1,
  kDiffTime = 1 << 2,
  kDiffComment = 1 << 3,
  kDiffCategory = 1 << 4,
  kDiffFree = 1 << 5,
  kDiffTotal = 1 << 6,
  kDiffFiles = 1 << 7,
  kDiffSubdirs = 1 << 8,
  kDiffIndexed = 1 << 9,
  kDiffBootable = 1 << 10,
  kDiffSha1 = 1 << 11,  // with checksums: the bytes differ
};

// One change. The records it is about are indexes into the two sides'
// tables, -1 for a side that has none; a disk's own change names no file.
struct Change {
  ChangeKind kind = ChangeKind::kAdded;
  int32_t old_disk = -1, new_disk = -1;
  int32_t old_file = -1, new_file = -1;
  uint16_t differs = 0;  // DiffField bits
};

// The files of each disk of one side, in record order, which can be made
// while the other side is still being read.
class DiskFiles {
 public:
  explicit DiskFiles(const LoadedTables& t);
  std::span<const uint32_t> of(size_t disk) const {
    return std::span<const uint32_t>(files_).subspan(start_[disk], start_[disk + 1] - start_[disk]);
  }

 private:
  std::vector<uint32_t> start_, files_;
};

// The checksums of the two sides' records (database/checksums.h).
struct DiffSums {
  const SumTable& before;
  const SumTable& after;
};

// The changes from `before` to `after`, in the order of the report: disk by
// disk in the old side's order (then the disks added, in the new side's
// order), each disk's own change first, then its files' by path, name and
// extension. `before_files` and `after_files` are the two sides' files by
// disk. A large catalogue's disks are compared on two cores.

std::vector<Change> diff_catalogues(const LoadedTables& before, const LoadedTables& after,
                                    const DiskFiles& before_files, const DiskFiles& after_files,
                                    const DiffSums* sums = nullptr);
std::vector<Change> diff_catalogues(const LoadedTables& before, const LoadedTables& after,
                                    const DiffSums* sums = nullptr);

// How many changes there are of each kind, indexed by ChangeKind.
std::vector<size_t> count_changes(const std::vector<Change>& changes);

// A disk's path of a subdirectory: "\" for its root directory.
std::string_view diff_path(const LoadedTables& t, uint16_t subdir);

}  // namespace disklore
