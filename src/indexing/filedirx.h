#pragma once
// The directory search of the scan. FILEDIRX searches one directory for the
// entries of one attribute and, asked for files, records each one in the
// database; in its volume-label mode it reads the label of the disk in a
// drive.

#include <cstdint>
#include <optional>
#include <string_view>

#include "database/context.h"
#include "indexing/name_list.h"
#include "indexing/scan.h"

namespace disklore {

enum class Wanted : uint8_t {
  kFiles = 0x00,    // plain files, each recorded as a file of disk nv
  kSubdirs = 0x10,  // subdirectories, names only
};

// Searches `spec` (drive, path and "*.*") and returns the names of the
// entries whose attribute is exactly the one wanted apart from the read-only
// and archive bits; none when core ran out ("Out of memory in FILEDIRX").
// Files recorded before a failure stay recorded. The file limit and the
// 512-byte reserve end the search early with their messages.
std::optional<NameList> FILEDIRX(Scan& scan, std::string_view spec, Wanted wanted);

// The pieces of FILEDIRX that the walk runs on each entry of its one search
// of a directory.

// FILEDIRX's test: the entry's attribute is exactly the one wanted, apart
// from the read-only and archive bits.
inline bool accepted(const DirEntry& e, Wanted wanted) {
  constexpr uint8_t kReadOnlyArchive = attr::kReadOnly | attr::kArchive;
  return (e.attr | kReadOnlyArchive) == (static_cast<uint8_t>(wanted) | kReadOnlyArchive);
}

enum class Filed : uint8_t {
  kGoOn,         // recorded; the search goes on
  kDone,         // the file limit or the reserve ends the directory's search
  kOutOfMemory,  // no record could be had ("Out of memory in FILEDIRX")
};

// Records one accepted plain file (its name already in the search's name
// list) as file nf of disk nv in subdirectory cursubdir, then applies the
// file limit and the 512-byte reserve, each with its message.
[[nodiscard]] Filed record_file(Scan& scan, const DirEntry& e);

// "Out of memory in FILEDIRX", for a name list that cannot grow.
void filedirx_out_of_memory(Scan& scan);
// The message alone, for the label mode, which is no walk.
void filedirx_out_of_memory(Console& con);

// The label mode (attribute 08h): the volume label of the drive named by the
// first character of `spec`, 11 characters blank-filled, as a new text of 12
// bytes; none when the disk has no label, the drive gives no answer or core
// ran out.
Line FILEDIRX_label(Context& ctx, std::string_view spec);

// The drive letter DOS takes from the first character of a drive string: its
// low five bits, 1 for A; 0 when they name no drive.
char drive_letter(std::string_view drive);

}  // namespace disklore
