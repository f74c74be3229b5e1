#pragma once
// The disk services on drive letters, over the media of a DriveTable: the
// search spec is taken apart into drive, directory and pattern, the
// directory is listed by the medium in the drive, and find first/next keeps
// the entries that the DOS attribute rule and the DOS pattern match let
// through. A letter with nothing behind it, or a medium that cannot be
// read, is an empty drive: no label, no entries, no free space.
//
// A search with attribute 08h finds the volume label in the root directory
// (its 11 characters as DOS puts them in the DTA: NAME.EXT, blanks
// dropped); asked for 08h alone, it finds nothing else.
//
// A search that could not read all of its directory (DirSearch::reach) is
// told to the drive table, which names such images in the title of an
// advancing swap list.

#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/host/drives/drive_table.h"

namespace disklore {

class MappedDrives : public Drives {
 public:
  MappedDrives(DriveTable& table, Clock& clock) : table_(table), clock_(clock) {}

  std::unique_ptr<DirSearch> find_first(std::string_view spec, uint8_t attribute) override;
  std::optional<std::string> read_label(char drive) override;
  bool create_label(char drive, std::string_view name11) override;
  bool rename_label(char drive, std::string_view old11, std::string_view new11) override;
  std::optional<FreeSpace> free_space(char drive) override;
  // An advancing swap list moves on (DriveTable::disk_done).
  void disk_done(char drive) override { table_.disk_done(drive); }
  bool follows_moves(char drive) override { return table_.follows(drive); }
  // The drive map's "checksums": the files and images of the medium in
  // the drive, read through it (sums/sum_engine.h).
  bool reads_checksums(char drive) override { return table_.checksums(drive); }
  // The image files that are files of their own are read on a thread
  // of their own beside the disk's files, so that the image's MD5, the
  // longest of all, runs while the files are read.
  DiskChecksums disk_checksums(char drive, const std::vector<std::string>& paths,
                               const std::vector<uint64_t>& sizes) override;
  // The first medium of the list that fits (DriveTable::insert_fitting).
  bool insert_disk_holding(std::string_view path, std::string_view label11) override;

 private:
  DriveTable& table_;
  Clock& clock_;
};

// A search spec taken apart: "A:\\GAMES\\*.*" is drive A, directory
// "\\GAMES\\" and pattern "*.*"; "A:*.*" is the root. None without a
// drive letter and colon.
struct SearchSpec {
  char drive = 0;
  std::string dir;  // upper case, from the root, ending in "\\"
  std::string pattern;
};
std::optional<SearchSpec> parse_search_spec(std::string_view spec);

// A label's 11 characters as a DTA name: "WORKDISK", "MY_LABE.L1".
std::string label_as_name(std::string_view label11);

}  // namespace disklore
