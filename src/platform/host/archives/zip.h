#pragma once
// The members of a ZIP archive, from its central directory. Little-endian
// records; sizes and offsets of FFFFFFFFh are found in the ZIP64 records.
//
// End of central directory, in the last 64 KiB + 22 bytes of the file:
//    0  4  signature 50h 4Bh 05h 06h
//    4  2  number of this disk            6  2  disk of the central directory
//    8  2  entries on this disk          10  2  entries in all
//   12  4  size of the central directory 16  4  its offset
//   20  2  length of the comment that follows
// ZIP64 locator, just before it:
//    0  4  signature 50h 4Bh 06h 07h      4  4  disk of the ZIP64 end record
//    8  8  offset of the ZIP64 end record 16  4  number of disks
// ZIP64 end of central directory:
//    0  4  signature 50h 4Bh 06h 06h     32  8  entries in all
//   40  8  size of the central directory 48  8  its offset
// Central directory entry:
//    0  4  signature 50h 4Bh 01h 02h      8  2  flags: bit 0 encrypted,
//                                                bit 11 the name is UTF-8
//   10  2  method: 0 stored, 8 deflate   12  2  DOS time   14  2  DOS date
//   20  4  compressed size               24  4  uncompressed size
//   28  2  name length                   30  2  extra field length
//   32  2  comment length                38  4  external attributes
//                                                (bit 4: a directory)
//   42  4  offset of the local header    46     name, extra field, comment
// ZIP64 extra field (id 0001h): the 8-byte uncompressed size, compressed
// size and local header offset, each only when its field above is FFFFFFFFh.
// Unicode path extra field (id 7075h): version 1, the CRC-32 of the name
// above, the name in UTF-8. A name is UTF-8 where flag bit 11 or that
// field says so, else code page 437 throughout.
// Local header, before the member's data:
//    0  4  signature 50h 4Bh 03h 04h     26  2  name length
//   28  2  extra field length            30     name, extra field, data
//
// A self-extracting program (an MS-DOS EXE, "MZ") carrying an archive at
// its end is a ZIP archive too, and so is an archive behind any other
// bytes: its offsets count from the start of the archive, after what is
// in front, which the end record's place tells (the directory ends where
// the end records begin), unless they were adjusted to count from the
// start of the file (zip -A).

#include <optional>
#include <string>

#include "platform/host/archives/member.h"
#include "platform/host/media/medium.h"

namespace disklore::archives {

// Whether the first bytes of a file (at least 4) begin as a ZIP archive: a
// local header's or an empty archive's end record's signature.
bool zip_head(const std::string& head);

// Whether `file` is a ZIP archive: a local header at its start, an empty
// archive's end record, or a program whose end holds a sound end record.
bool is_zip(media::Medium& file);

// Whether the end of `file`, whatever its start, holds a sound end record
// and the first entry of a directory at its place: an archive behind
// other bytes, found as unzip finds it.
bool is_zip_at_end(media::Medium& file);

// The members in the directory's order; none, with `why` set, for a
// damaged or hostile archive.
std::optional<Members> list_zip(media::Medium& file, std::string* why);

}  // namespace disklore::archives
