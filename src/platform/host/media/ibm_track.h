#pragma once
// IBM PC diskette tracks recorded in MFM (double and high density) or FM
// (single density), decoded from their bit cells into sectors.
//
// A track is a run of bit cells, a clock cell before each data cell. Every
// address mark follows the sync bytes A1h A1h A1h, written with one clock
// cell left out (the cells 4489h), which no ordinary byte gives:
//
//   ID field    FEh, cylinder, head, sector ID, size code (128 << code
//               bytes), then a CRC-16 (CCITT, big-endian) over the sync
//               bytes, the mark and the four bytes
//   data field  FBh (F8h for deleted data), the sector's bytes, a CRC over
//               the sync bytes, the mark and the bytes
//
// A data field belongs to the ID field before it, if it follows within a
// gap's length. A field may run over the track's end into its start (the
// track is a circle).
//
// FM writes each byte as 16 cells too, a clock cell (always set) before
// each data cell, and has no sync bytes: its marks are written with the
// clock C7h in place of FFh, three clock cells left out (FEh gives the
// cells F57Eh, FBh F56Fh, F8h F56Ah), and its CRCs start at the mark.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace disklore::media {

// One sector a track holds.
struct TrackSector {
  uint8_t cylinder = 0;  // as its ID field names them
  uint8_t head = 0;
  uint8_t id = 0;
  uint8_t size_code = 0;      // 0 to 6: 128 to 8192 bytes
  bool deleted = false;       // a deleted-data mark
  bool good = false;          // a data field whose CRC holds
  std::vector<uint8_t> data;  // its bytes when good, else empty
};

// The sectors of the track of `count` bit cells in `cells`, the first cell
// in the high bit of its first byte, in the order they lie on the track;
// ID fields whose CRC fails, or that no data field follows, are left out;
// a sector whose data CRC fails is kept, not good. Time and memory are
// bounded by the track's length: no data field longer than the track is
// read, a data field is given to one ID field at most, and fields that fail
// their CRC are read a few times the track's length over at most.
std::vector<TrackSector> decode_mfm_track(const uint8_t* cells, size_t count);

// The same for a track recorded in FM.
std::vector<TrackSector> decode_fm_track(const uint8_t* cells, size_t count);

// The sectors of a track in whichever form it holds: MFM, else FM, else FM
// kept at twice its cell rate (each FM cell two cells, as bit-cell images
// keep single-density tracks and as a clock set to MFM's cell reads FM
// flux), each pair of cells one.
std::vector<TrackSector> decode_ibm_track(const uint8_t* cells, size_t count);

}  // namespace disklore::media
