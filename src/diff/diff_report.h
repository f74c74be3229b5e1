#pragma once
// The report of the changes between two catalogues:
// - a listing, one line per change: its kind's sign, then the F listing's
//   file line (name, extension, size, date, time, disk, subdirectory) and
//   what changed; a disk's own change names the disk and its values;
// - CSV (RFC 4180, one header line) or JSON Lines: one record per change
//   with its kind, the disk, path, name and extension, and the old and new
//   values (a disk's own record has no path, name or extension).
// On a terminal the listing's texts from outside go as the screen shows
// them, so that none can drive it.

#include <string>
#include <vector>

#include "diff/catalogue_diff.h"
#include "lineio/stream_io.h"
#include "platform/screen_text.h"
#include "storage/read_database.h"

namespace disklore {

enum class DiffFormat { kListing, kCsv, kJson };

// The sign that leads a listing line of a change of `kind`, and the name of
// the kind in a record.
std::string_view change_sign(ChangeKind kind);
std::string_view change_name(ChangeKind kind);

struct DiffSides {
  const LoadedTables& before;
  const LoadedTables& after;
  // With --sums, the checksums of each side: the records gain the old and
  // new SHA-1 (old_sha1, new_sha1), the listing the old one of a change.
  const DiffSums* sums = nullptr;
};

struct DiffLook {
  DiffFormat format = DiffFormat::kListing;
  bool shown = false;  // the listing goes to a terminal
  ScreenCharset charset = ScreenCharset::kUtf8;
};

// Writes the changes; false when the output failed.
[[nodiscard]] bool write_diff(const DiffSides& sides, const std::vector<Change>& changes,
                              const DiffLook& look, Writer& out);

// The counts of each kind in one line, for the standard error.
std::string diff_summary(const std::vector<Change>& changes);

}  // namespace disklore
