#pragma once
// The directory search of the scan. FILEDIRX searches one directory for the
// entries of one attribute and, asked for files, records each one in the
// database; in its volume-label mode it reads the label of the disk in a
// drive.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "database/context.h"
#include "indexing/name_list.h"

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
std::optional<NameList> FILEDIRX(Context& ctx, std::string_view spec, Wanted wanted);

// The same over the entries of one directory already found, as find
// first/next give them for `wanted` or for any attribute admitting more.
std::optional<NameList> FILEDIRX(Context& ctx, const std::vector<DirEntry>& entries, Wanted wanted);

// Every entry that find first/next give for `spec` and `wanted`, in order,
// in place of what *into held.
void find_all(Context& ctx, std::string_view spec, Wanted wanted, std::vector<DirEntry>* into);

// The label mode (attribute 08h): the volume label of the drive named by the
// first character of `spec`, 11 characters blank-filled, as a new text of 12
// bytes; none when the disk has no label, the drive gives no answer or core
// ran out.
Text FILEDIRX_label(Context& ctx, std::string_view spec);

// The drive letter DOS takes from the first character of a drive string: its
// low five bits, 1 for A; 0 when they name no drive.
char drive_letter(std::string_view drive);

}  // namespace disklore
