#pragma once
// A ZIP archive holding one disk image (IMAGE.ZIP): the member that is the
// image, stored (read in place) or deflated (decompressed whole, bounded as
// a gzip file is). Little-endian records; sizes and offsets of FFFFh or
// FFFFFFFFh are found in the ZIP64 records instead.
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
//    0  4  signature 50h 4Bh 06h 06h      4  8  size of the rest of the record
//   12  2  version made by               14  2  version needed
//   16  4  number of this disk           20  4  disk of the central directory
//   24  8  entries on this disk          32  8  entries in all
//   40  8  size of the central directory 48  8  its offset
// Central directory entry:
//    0  4  signature 50h 4Bh 01h 02h      4  2  version made by
//    6  2  version needed                 8  2  flags: bit 0 encrypted, bit 6 strong encryption
//   10  2  method: 0 stored, 8 deflate   12  4  modification time and date
//   16  4  CRC-32                        20  4  compressed size
//   24  4  uncompressed size             28  2  name length
//   30  2  extra field length            32  2  comment length
//   34  2  first disk                    36  2  internal attributes
//   38  4  external attributes (bit 4: a directory)
//   42  4  offset of the local header    46     name, extra field, comment
// ZIP64 extra field (id 0001h): the 8-byte uncompressed size, compressed
// size and local header offset, each only when its field above is FFFFFFFFh.
// Local header, before the member's data:
//    0  4  signature 50h 4Bh 03h 04h     26  2  name length
//   28  2  extra field length            30     name, extra field, data
//
// The image is the one member left when directories and empty members are
// set aside; among several, the largest of at least 160 KiB (the smallest
// diskette), the others being notes beside it. A ZIP that holds a sheet
// (a CUE sheet and its BINs, as disc sets are packed) is that disc
// instead: its members are read in place when stored, unpacked as they
// are read when deflated.

#include <memory>
#include <string>

#include "platform/host/media/beside.h"
#include "platform/host/media/inflate_stream.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a ZIP archive: a local header's signature.
bool is_zip(Medium& file);

// The disk image inside the ZIP archive `file`; none, with `why` set, when
// there is none or it cannot be read (encrypted, an unknown method, a
// damaged archive).
std::unique_ptr<Medium> open_zip(std::unique_ptr<Medium> file, std::string* why);
std::unique_ptr<Medium> open_zip(std::unique_ptr<Medium> file, std::string* why,
                                 const InflateLimits& limits);

// The disk inside the ZIP archive `file` as the drive map reads it: a
// sheet among its members (a CUE sheet with its BINs, a CloneCD or Alcohol
// descriptor with its image), with where its files lie in `*next`; else
// the one image, as open_zip gives it.
std::unique_ptr<Medium> open_zip_in(std::unique_ptr<Medium> file, Beside* next, std::string* why);

}  // namespace disklore::media
