#pragma once
// A CHD image (compressed hunks of data), version 5, of a CD-ROM or a hard
// disk, as the disk it holds: a CD's first data track as 2048-byte
// sectors for the ISO 9660 reader, a hard disk as its bytes.
//
// Header (offset 0, big-endian, 124 bytes):
//
//   00h  8  "MComprHD"
//   08h  4  header length (124)
//   0Ch  4  version (5)
//   10h 16  four codecs, each a four-character tag (0: none; chd_codecs.h)
//   20h  8  the disk's length in bytes
//   28h  8  offset of the hunk map (chd_map.h)
//   30h  8  offset of the first metadata entry (0: none)
//   38h  4  hunk size: the disk is kept in hunks of this many bytes
//   3Ch  4  unit size: a CD's frame (2448), a hard disk's sector
//   40h 20  SHA-1 of the disk's bytes
//   54h 20  SHA-1 of the disk and its metadata
//   68h 20  SHA-1 of the parent image; not all zeros: a copy of another
//           image that keeps only what differs, and needs it to be read
//
// A metadata entry is 16 bytes (a four-character tag, flags, a 3-byte
// length, the next entry's offset, 0 for none) and its data. A CD has one
// entry a track, "CHT2" (or the older "CHTR"), text such as
//   TRACK:1 TYPE:MODE1_RAW SUBTYPE:NONE FRAMES:1200 PREGAP:0 PGTYPE:MODE1
//   PGSUB:NONE POSTGAP:0
// Its hunks hold frames of 2352 bytes of sector data (a track's sectors
// at their start, as the track keeps them: MODE1 and MODE2_FORM1 2048
// bytes, MODE2 and MODE2_FORM_MIX 2336, MODE1_RAW and MODE2_RAW 2352)
// and 96 of subcode; each track takes its FRAMES (its pregap among them
// when PGTYPE begins with V, its data being there) rounded up to a
// multiple of 4. A hard disk has "GDDD" (its geometry), not needed here.
// The CHD keeps no sessions: a raw data track after music whose first
// sector's header gives a disc address beyond a session's gap (a disc of
// music with its data in a second session) is read at that address.
//
// Hunks are read as the disk is read, each decoded when first needed and
// checked against its CRC-16; a few decoded last are kept. A hunk that
// cannot be read or fails its check is an unreadable part of the disk.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/media/chd_codecs.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins with "MComprHD" (a CHD of any version).
bool is_chd(Medium& file);

// What a version 5 header says of the disk it holds without a hunk read:
// its length and the SHA-1 of its data and metadata (at 54h), by which the
// collectors' lists name a CHD.
struct ChdIdentity {
  uint64_t length = 0;
  std::array<uint8_t, 20> sha1{};
};
// None for another version, a header cut short, or a SHA-1 of zeros.
std::optional<ChdIdentity> chd_identity(Medium& file);

// The disk inside the CHD `file`; none, with `why` set, when it cannot be
// read: another version, a parent needed, a codec or library missing, a
// damaged header or map, a CD with no data track.
std::unique_ptr<Medium> open_chd(std::unique_ptr<Medium> file, std::string* why);
// The same, its codecs' libraries opened by the sonames given.
std::unique_ptr<Medium> open_chd(std::unique_ptr<Medium> file, std::string* why,
                                 const ChdLibraries& libraries);

}  // namespace disklore::media
