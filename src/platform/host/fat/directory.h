#pragma once
// Reading the slots of one directory, and finding a directory by its DOS
// path.
//
// A directory is read up to its end mark (a slot beginning with 00h), and
// never beyond 65536 slots, the most a FAT directory may hold. Consecutive
// clusters of a directory are read in one piece.
//
// A path is followed component by component from the root. A directory is
// never entered while it is already one of the directories on the way down
// (a directory that holds itself or one of its parents gives no directory),
// and paths deeper than a DOS path can be are refused. Each directory on the
// way is read only as far as the entry looked for, and all of them together
// to at most 65536 slots: directories cross-linked into one another (two
// entries sharing a subdirectory, whose entries share the next, and so on)
// make a walk meet the same directories by ever more paths, and what one
// search reads on its way down stays bounded however deep that goes.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/fat/dir_entry.h"
#include "platform/host/fat/volume.h"

namespace disklore::fat {

inline constexpr size_t kMaxDirSlots = 65536;
inline constexpr size_t kMaxPathSlots = 65536;  // the directories above the one wanted
inline constexpr size_t kMaxDepth = 128;

// A directory: the fixed root of FAT12/16, or a chain of clusters.
struct DirRef {
  bool fixed_root = false;
  uint32_t cluster = 0;
  bool operator==(const DirRef&) const = default;
};

DirRef root_directory(const Geometry& g);

// Bytes read from the disk, grown without clearing what is about to be
// read over anyway.
class ReadBuffer {
 public:
  size_t size() const { return size_; }
  const uint8_t* data() const { return data_.get(); }
  uint8_t* data() { return data_.get(); }
  // `n` more bytes at the end, their contents undefined until read.
  uint8_t* extend(size_t n);
  void cut(size_t n) { size_ = n < size_ ? n : size_; }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

struct DirSlots {
  ReadBuffer bytes;    // the slots before the end mark
  bool ended = false;  // an end mark was found (its slot is free for use)
  // The reading stopped before the directory's end: at the most slots it
  // was allowed with more to come, or at a piece that could not be read.
  bool at_limit = false;
  bool failed = false;
  bool cut() const { return at_limit || failed; }
  // Where each piece that was read lies in the volume, to find a slot again.
  struct Piece {
    uint64_t offset;
    size_t bytes;
  };
  std::vector<Piece> pieces;

  size_t count() const { return bytes.size() / kSlotBytes; }
  const uint8_t* slot(size_t i) const { return bytes.data() + i * kSlotBytes; }
  // The volume offset of slot `i` (i may be count() when `ended`).
  uint64_t offset_of(size_t i) const;
};

// The slots of `dir`, at most `max_slots` of them. When `enough` is given,
// it is asked after each piece read (with the slots so far) whether the
// rest is needed; true stops the reading there.
DirSlots read_directory(Volume& v, DirRef dir, size_t max_slots = kMaxDirSlots,
                        const std::function<bool(const DirSlots&)>& enough = nullptr);

// The directory at `path` ("\\", "\\GAMES\\OLD\\", "/" also separating, a
// trailing separator optional; "." and ".." as DOS takes them). When
// `last` is given, the path's last component is not entered but handed
// back there (for a file's name), and the result is its directory. When
// none is found, `why` (if given) tells why: kTooDeep, kLoop or
// kNoDirectory.
std::optional<DirRef> resolve_directory(Volume& v, std::string_view path,
                                        std::string_view* last = nullptr, Reach* why = nullptr);

}  // namespace disklore::fat
