#pragma once
// CopyQM diskette images (.CQM): a diskette's sectors run-length encoded
// behind a header, presented as the raw image of the diskette.
//
// Header (133 bytes, little-endian):
//
//   00h  3  signature "CQ" 14h
//   03h  2  bytes per sector
//   05h 11  the rest of the diskette's boot parameters (sectors per
//           cluster, reserved sectors, FATs, root entries, total sectors
//           at 0Bh, media byte, sectors per FAT)
//   10h  2  sectors per track
//   12h  2  heads
//   14h  8  hidden sectors, 32-bit total sectors
//   1Ch 60  description, nul-padded
//   58h  1  0: the used part of a DOS diskette was copied; else every track
//   59h  1  density
//   5Ah  1  used cylinders: the cylinders the data holds
//   5Bh  1  total cylinders of the diskette
//   5Ch  4  CRC of the data
//   60h 11  volume label
//   6Bh  4  time and date
//   6Fh  2  length of the comment that follows the header
//   71h 19  first sector number, interleave, skew, drive type, ...
//   84h  1  header check: the 133 bytes sum to 0 (mod 256)
//
// Then the comment, then the data: records of a signed 16-bit count, a
// positive count followed by that many bytes to copy, a negative one by a
// single byte to repeat -count times; the bytes run in the order cylinder,
// head, sector. The data covers the used cylinders; the diskette's other
// cylinders were unused and read as a freshly formatted track (F6h). Data
// that stops before the used cylinders end (a damaged or cut-off image)
// leaves those sectors unreadable, while the rest of the disk still reads.
// The decoded disk is held in memory; a header claiming more than a
// diskette's worth is refused.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a CopyQM image (its "CQ" 14h signature).
bool is_cqm(Medium& file);

// The diskette inside the CopyQM image `file`; none, with `why` set to a
// short reason, when it cannot be read at all (a damaged header, an
// impossible geometry, a comment running past the end of the file).
std::unique_ptr<Medium> open_cqm(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
