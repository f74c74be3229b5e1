#pragma once
// A drive whose archives are read as folders too (the drive map's word
// "archives"): every file of the disk that is an archive by its content
// (archive.h) is found twice in its directory, as the file it is and as a
// directory of the same name, so that a walk records the file and then
// walks \GAMES\GAME.ZIP\ as a subdirectory holding the archive's members
// (archive_folder.h). Everything else is the disk's own.
//
// An archive that cannot be read (damaged or hostile, or too large to be
// read: more than kMostArchiveBytes) stays a plain file, and the search
// of its directory says it was not read in full (Reach::kCut), so that the
// walk counts the disk as not read in full; so does an archive whose
// archives inside could not all be read.
//
// With `descriptions`, an archive holding a FILE_ID.DIZ gets its text as
// the comment of its file entry. A member's bytes can be read (the viewer)
// where its data is stored or deflated, or read through the archive
// library; other members open as nothing.
//
// The archives of a directory are kept, once read, until it is listed
// again or the disk leaves the drive (release), up to kMostKeptItems
// entries in all.
//
// The formats of the archive library are read through `unpacker`, the
// archive helper that the drives share (none: they stay plain files); it
// ends when the disk leaves the drive, and the next walk starts another.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/host/archives/archive_folder.h"
#include "platform/host/disks/disk_source.h"

namespace disklore {

inline constexpr uint64_t kMostArchiveBytes = uint64_t{2} << 30;
inline constexpr size_t kMostKeptItems = 500000;

class ArchiveSource : public ForwardingSource {
 public:
  ArchiveSource(std::unique_ptr<DiskSource> base, bool descriptions,
                std::shared_ptr<archives::Unpacker> unpacker = nullptr);

  std::unique_ptr<DirSearch> list(std::string_view dir) override;
  std::unique_ptr<Stream> open_read(std::string_view path) override;
  std::string describe() const override { return base_->describe(); }
  std::string file_name() const override { return base_->file_name(); }
  bool missing() const override { return base_->missing(); }
  bool is_disk() override { return base_->is_disk(); }
  void release() override;

 protected:
  DiskSource& medium() override { return *base_; }

 private:
  struct Found {
    std::shared_ptr<const archives::ArchiveTree> tree;
    std::string key;                  // the archive file's DOS path
    std::vector<std::string> inside;  // the names below it
  };
  // The archive that holds the path of `names` (its top, a folder or a
  // file inside it): one kept, or else read afresh.
  std::optional<Found> kept_holding(const std::vector<std::string>& names) const;
  std::optional<Found> archive_holding(const std::vector<std::string>& names);
  // The search of a folder inside an archive.
  std::unique_ptr<DirSearch> inside(const Found& f) const;
  // The archive file at `path` (DOS path) of the disk, read; none when it
  // is no archive, with `*damaged` set when it is one that cannot be read.
  std::shared_ptr<const archives::ArchiveTree> read_file(const std::string& path,
                                                         const DirEntry& entry, bool* damaged);
  // The file at `path` (DOS path, `size` bytes) whole, when it may be an
  // archive or is `known` to be one.
  std::unique_ptr<media::Medium> open_medium(const std::string& path, uint64_t size, bool known);
  void keep(const std::string& path, std::shared_ptr<const archives::ArchiveTree> tree);

  std::unique_ptr<DiskSource> base_;
  bool descriptions_;
  std::shared_ptr<archives::Unpacker> unpacker_;
  std::map<std::string, std::shared_ptr<const archives::ArchiveTree>> kept_;
  size_t kept_items_ = 0;
};

}  // namespace disklore
