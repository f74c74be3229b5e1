#pragma once
// The disk services the program calls on a drive letter: the directory
// search (DOS 4Eh/4Fh), the volume label (FCB 11h, 16h, 17h) and the free
// space (DOS 36h). A drive letter names a disk source: a FAT image or device,
// a swap list of images, or a folder (see the drive map).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sums.h"

namespace disklore {

namespace attr {
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kLabel = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
}  // namespace attr

// One entry as find first/next leave it in the DTA.
struct DirEntry {
  std::string name;  // NAME.EXT, blanks stripped, no dot without extension
  uint8_t attr = 0;
  uint16_t time = 0;  // DOS packed
  uint16_t date = 0;  // DOS packed
  uint32_t size = 0;
  // The name the medium stores beside the 8.3 one (a VFAT or Joliet long
  // name, a folder's host name), in code page 437; empty for none.
  std::string long_name;
  // What the disk itself says of the file, for its comment in the
  // catalogue (a description file's line, a package's FILE_ID.DIZ, its
  // long name), as the drive map's words ask; empty for nothing.
  std::string comment;
};

// How much of its directory a search could read. A damaged or hostile disk
// may hold a directory that cannot be read in full, or an entry that leads
// nowhere sound; a walk of the disk must know, so that it records no false
// directory and counts the disk as not read in full.
enum class Reach : uint8_t {
  kWhole,        // the whole directory, empty or not
  kCut,          // only its beginning: it is longer than a search may read,
                 // or the rest of it could not be read
  kTooDeep,      // nothing: the directory lies deeper than a search may go
                 // (too many levels, or too many slots read on the way down)
  kLoop,         // nothing: the path passes through one directory twice (a
                 // directory entry leads back to a directory above it)
  kNoDirectory,  // nothing: the path leads to no directory (a missing name,
                 // a file, a directory entry with no cluster of its own)
};

// A search begun by find first. Entries come in the directory's own order
// (slot order on a FAT disk). "." and ".." are found in subdirectories,
// never in the root.
class DirSearch {
 public:
  virtual ~DirSearch() = default;
  // The next entry (the first on the first call); false at the end.
  virtual bool next(DirEntry& out) = 0;
  // What the search could read. A directory that cannot be reached says so
  // as soon as the search is begun; a cut is known at the latest when next
  // has returned false.
  virtual Reach reach() const { return Reach::kWhole; }
  // Where the directory lies on its disk, the same for every path that
  // leads to it (a FAT directory's first cluster, a CD-ROM directory's
  // extent), known as soon as the search is begun: a walk that meets a
  // directory it has already read, by another path, need not read it again.
  // None when the medium cannot tell (a folder).
  virtual std::optional<uint64_t> place() const { return std::nullopt; }
};

// DOS 36h. Figures are full counts; the caller forms bytes = clusters ×
// sectors per cluster × bytes per sector.
struct FreeSpace {
  uint32_t sectors_per_cluster = 0;
  uint32_t free_clusters = 0;
  uint32_t bytes_per_sector = 0;
  uint32_t total_clusters = 0;
};

// What disk_checksums gives.
struct DiskChecksums {
  std::vector<Sums> files;
  DiskImages images;
  std::string why;  // empty when the checksums could be computed
};

class Drives {
 public:
  virtual ~Drives() = default;

  // Find first: `spec` is drive, path and pattern ("A:\\GAMES\\*.*"). With
  // the DOS rule for `attribute`: every entry whose hidden, system and
  // directory bits are all within the requested ones; read-only and archive
  // never restrict; LFN slots and deleted entries never appear. A bad path,
  // a missing drive or an empty directory gives a search that finds nothing;
  // its reach() tells an empty directory from one that could not be read.
  virtual std::unique_ptr<DirSearch> find_first(std::string_view spec, uint8_t attribute) = 0;

  // The volume label of the disk in `drive` ('A'..'Z'): the 11-character
  // blank-padded name field of its label entry; none without a label.
  virtual std::optional<std::string> read_label(char drive) = 0;
  // Creates a label (FCB 16h + 10h) on a disk that has none; false if the
  // disk refuses (a full root directory, a read-only image, a folder).
  virtual bool create_label(char drive, std::string_view name11) = 0;
  // Renames the existing label `old11` to `new11` in place (FCB 17h).
  virtual bool rename_label(char drive, std::string_view old11, std::string_view new11) = 0;

  // DOS 36h; none for an invalid drive (DOS's AX = FFFFh).
  virtual std::optional<FreeSpace> free_space(char drive) = 0;

  // Puts into the drive of `path` ("A:\\DOCS\\NOTES.TXT") the first disk of
  // its swap list whose label is `label11` and which holds the file at
  // `path`, so that the file viewer finds the disk a file was catalogued
  // from; false, nothing changed, when no disk of the drive fits.
  virtual bool insert_disk_holding(std::string_view /*path*/, std::string_view /*label11*/) {
    return false;
  }

  // The program has finished reading the disk in `drive` (it was added,
  // replaced, skipped or declined): a drive that feeds itself the next disk
  // may do so now.
  virtual void disk_done(char /*drive*/) {}

  // True when re-reading a disk from `drive` carries a comment or category
  // also to the one new file of the same name, extension, size, date and
  // time in another path (the drive map's "follow"): files moved into
  // folders keep what was said of them.
  virtual bool follows_moves(char /*drive*/) { return false; }

  // True when the disks of `drive` are read for their checksums (the
  // drive map's "checksums"): a walk then asks for those below, and
  // without the word not one byte more is read than the walk needs.
  virtual bool reads_checksums(char /*drive*/) { return false; }

  // Every file of `paths` (DOS paths on the disk in `drive`,
  // "\\GAMES\\PLAY.EXE"), read whole in one pass for its CRC32, MD5 and
  // SHA-1, several files at once, and the image files the disk is read
  // from (DiskImages, platform/sums.h; none for a folder), read beside
  // them. The files' checksums come in the order of `paths`; a file that
  // cannot be read in full (missing, unreadable, of another size than
  // `sizes` says, a member its archive cannot unpack) has none known, and
  // an image that cannot is left out. When none can be computed at all
  // (the crypto library is missing), `why` says why.
  virtual DiskChecksums disk_checksums(char /*drive*/, const std::vector<std::string>& paths,
                                       const std::vector<uint64_t>& /*sizes*/) {
    DiskChecksums none;
    none.files.resize(paths.size());
    return none;
  }
};

}  // namespace disklore
