#pragma once
// A 7z archive holding a disk: one image, or a disc's set of files (a CUE
// sheet and its BINs; archive_set.h). The program has no 7z reader of its
// own: the archive helper's library lists the members and hands over a
// member's bytes from where the last read ended (ArchiveLibrary), so that
// a member is unpacked only as far as it is read (stream_medium.h).
//
//   0  6  signature 37h 7Ah BCh AFh 27h 1Ch

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// What the archive helper does for the media: a member list, and a
// member's bytes.
class ArchiveLibrary {
 public:
  struct Entry {
    uint32_t index = 0;  // as read() takes it
    std::string path;    // '/' between folders
    uint64_t size = 0;
    bool readable = true;  // neither encrypted nor without a size
  };
  virtual ~ArchiveLibrary() = default;
  // The files of the archive `file`; none, with `why` set, when it cannot
  // be read.
  virtual std::optional<std::vector<Entry>> list(Medium& file, std::string* why) = 0;
  // Up to `count` bytes of member `index` from `offset` (fewer at its
  // end); none when they cannot be read.
  virtual std::optional<std::string> read(Medium& file, uint32_t index, uint64_t offset,
                                          uint64_t count) = 0;
};

// Whether `file` begins with the 7z signature.
bool is_7z(Medium& file);

// The disk in the 7z archive `file`, read through `library`: a sheet
// among its members with where its files lie in `*next`, else the one
// image (the largest member of at least 160 KiB among several). None, with
// `why` set, without a library or when there is no disk in it.
std::unique_ptr<Medium> open_7z(std::unique_ptr<Medium> file,
                                const std::shared_ptr<ArchiveLibrary>& library, Beside* next,
                                std::string* why);

}  // namespace disklore::media
