#pragma once
// A host directory tree as a DOS disk (see folder_scan.h for what a
// directory shows and how DOS paths find host files).
//
// - "." and ".." are found in every subdirectory (never in the root), with
//   the date and time of the directory itself and of its parent.
// - The label is the one given (upper-cased, cut to 11 characters,
//   blank-filled), else the folder's own name in the short-name character
//   set (upper case, blanks and dots dropped, other characters DOS refuses
//   as "_"), cut to 11 and blank-filled; none for "/" or a name that leaves
//   nothing. Label writes always fail: a folder has no label entry.
// - Free space: see dos_free_space.
// - A folder that is missing or not a directory is an empty drive: no
//   label, no entries, no free space.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/folder_scan.h"

namespace disklore {

class FolderSource : public DiskSource {
 public:
  FolderSource(std::string root, std::optional<std::string> label);

  std::optional<std::string> label() override;
  std::unique_ptr<DirSearch> list(std::string_view dir) override;
  bool create_label(std::string_view, const DateTime&) override { return false; }
  bool rename_label(std::string_view, std::string_view, const DateTime&) override { return false; }
  std::optional<FreeSpace> free_space() override;
  std::unique_ptr<Stream> open_read(std::string_view path) override;
  std::optional<std::string> host_path(std::string_view path) override;
  std::string describe() const override { return root_; }

 private:
  bool present() const;
  std::string root_;
  std::optional<std::string> label_;
  FolderTree tree_;
};

// The DOS 36h figures of a host file system of `blocks` fragments of
// `fragment` bytes, `available` of them free to the user. Sectors are 512
// bytes; a cluster is one fragment when that is a whole number of sectors
// up to 64 KiB (else one sector). The cluster counts are held so that
// clusters × bytes per cluster never passes 0xFFFFFFFF: a larger disk shows
// 4 GiB less one cluster in total, and free space never more than that.
FreeSpace dos_free_space(uint64_t fragment, uint64_t blocks, uint64_t available);

// The label a folder of this name answers to (see above); none when
// nothing is left of the name.
std::optional<std::string> folder_label(std::string_view folder_name);

// A label as the drive map gives it: upper-cased, cut to 11, blank-filled.
std::string given_label(std::string_view label);

}  // namespace disklore
