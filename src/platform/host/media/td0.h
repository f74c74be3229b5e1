#pragma once
// Sector-by-sector diskette archives (.TD0): every track of a diskette as
// its sector headers and their data, each sector's data packed on its own.
//
// Byte table (little-endian):
//
//  Image header, 12 bytes, never compressed:
//   00h  2  signature: "TD" normal, "td" advanced compression (everything
//           after this header is one LZSS + adaptive Huffman stream)
//   02h  1  volume sequence    03h  1  check sequence
//   04h  1  version            05h  1  data rate
//   06h  1  drive type
//   07h  1  stepping; bit 7 set: a comment block follows the header
//   08h  1  DOS allocation flag
//   09h  1  sides: 1 one, anything else two
//   0Ah  2  CRC of bytes 00h-09h
//  Comment block, when present:
//   00h  2  CRC     02h  2  length n of the text
//   04h  6  year - 1900, month (0-11), day, hour, minute, second
//   0Ah  n  the text, lines ended by NUL
//  Track header, 4 bytes (a sector count of FFh alone ends the image):
//   00h  1  sector count      01h  1  cylinder
//   02h  1  head (bit 7: single density)
//   03h  1  low byte of the CRC of bytes 00h-02h
//  Sector header, 6 bytes, one for each sector of the track:
//   00h  1  cylinder          01h  1  head (as the sector's ID says)
//   02h  1  sector number
//   03h  1  size code: 128 << code bytes; bit 7 set: no data
//   04h  1  flags: 01h duplicated in the track, 02h read with a CRC error,
//           04h deleted data, 10h skipped as unallocated, 20h an ID without
//           data, 40h data without an ID
//   05h  1  low byte of the CRC of the sector's data
//  Sector data, unless flags 10h/20h or size code bit 7 say there is none:
//   00h  2  length n of what follows (the encoding byte included)
//   02h  1  encoding: 0 the sector's bytes as they are; 1 entries of a
//           16-bit count and a 2-byte pattern written that many times; 2
//           entries of a type byte t and a byte m: t = 0, m literal bytes
//           follow; else a pattern of 2t bytes follows, written m times
//   03h  n-1  the encoded bytes
//
// CRCs are 16 bits, polynomial A097h, preset 0, most significant bit first.
//
// The archive is presented as the raw image a PC reads, with the layout and
// rules of cell_disk.h: the sector size and numbers most of the first
// tracks agree on, so that a damaged first track (short of a sector, of
// another size, missing) is outvoted; the heads the header gives (one when
// the second side holds no sector on the first tracks), the cylinders up to
// the last that holds a sector. A sector is found on its track by its
// header, whose cylinder and head (the ID's) must be the track's; a sector
// the image has no data for, read with a CRC error, missing from its track
// or whose header fits another place reads as unreadable; the rest of the
// disk still reads. A decoded disk above 16 MiB is refused.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as a .TD0 image (its signature and a header whose
// CRC holds).
bool is_td0(Medium& file);

// The disk inside the .TD0 image `file`; none, with `why` set to a short
// reason in plain words, when it cannot be read at all.
std::unique_ptr<Medium> open_td0(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
