#pragma once
// A drive whose disks' own words become the comments of their files, as
// the drive map's words ask:
//
// - "descriptions": a file described in its directory's DESCRIPT.ION,
//   else its FILES.BBS (description_files.h), matched by its 8.3 name or
//   its long name whatever their case, gets that text, before any text
//   the entry brings (an archive's FILE_ID.DIZ, which stays only where the
//   directory's file says nothing of it); a FILE_ID.DIZ lying in the
//   directory gets its own text;
// - "longnames": a file whose long name is not its 8.3 name (compared as
//   DOS compares names) gets its long name, when no description gave it
//   a text.
//
// The description files of a directory are read once for each listing,
// through the disk itself, and only when the directory holds them; each
// at most 64 KiB. Everything else is the disk's own.

#include <memory>

#include "platform/host/disks/disk_source.h"

namespace disklore {

struct DescribedWords {
  bool descriptions = false;
  bool longnames = false;
};

// `base` as it is when neither word is given, else described.
std::unique_ptr<DiskSource> describe_source(std::unique_ptr<DiskSource> base, DescribedWords words);

}  // namespace disklore
