#pragma once
// The 32-byte FAT directory entry.
//
// Byte table (little-endian):
//
//   00h  8  name, blank-filled; first byte 00h: this slot and all after it
//           are unused; E5h: deleted; 05h: the name really begins with E5h
//   08h  3  extension, blank-filled
//   0Bh  1  attribute: 01h read-only, 02h hidden, 04h system, 08h volume
//           label, 10h directory, 20h archive; (attr & 3Fh) == 0Fh marks a
//           long-name slot, which DOS never shows
//   0Ch  8  (case flags, creation time and date, access date)
//   14h  2  first cluster, high word (FAT32 only)
//   16h  2  time of last write, DOS packed
//   18h  2  date of last write, DOS packed
//   1Ah  2  first cluster, low word (0: no data; in "..": the root)
//   1Ch  4  size in bytes (0 for directories)

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/drives.h"
#include "platform/host/fat/boot_sector.h"

namespace disklore::fat {

inline constexpr size_t kSlotBytes = 32;

enum class Slot {
  kEnd,       // 00h: the directory ends here
  kDeleted,   // E5h
  kLongName,  // a long-name slot
  kLabel,     // the volume label
  kEntry,     // a file or a directory
};

Slot slot_kind(const uint8_t* slot);

// The 11 name bytes as stored, with a leading 05h given back as E5h.
std::string raw_name(const uint8_t* slot);

// The name as DOS puts it in the DTA: NAME.EXT, blanks stripped, no dot
// without an extension.
std::string dta_name(const uint8_t* slot);

// Whether the name holds a byte that cannot stand in a DOS path (a control
// character, a path separator or a wildcard): such slots come from damaged
// directories and are left out.
bool has_unusable_name(const uint8_t* slot);

uint32_t first_cluster(const uint8_t* slot, FatType type);

// Name, attribute, time, date and size as find first reports them.
DirEntry to_dir_entry(const uint8_t* slot);

// The 11-byte directory form of one path component ("GAMES", "X.TXT");
// none when it cannot be an 8.3 name.
std::optional<std::string> fcb_name(std::string_view component);

// Whether the slot's name is `fcb11` (an 11-byte form), letters compared
// without regard to case.
bool name_is(const uint8_t* slot, std::string_view fcb11);

// Writes an 11-byte name into a slot, a leading E5h stored as 05h.
void put_name(uint8_t* slot, std::string_view name11);

}  // namespace disklore::fat
