#pragma once
// A diskette kept as the bit cells of its tracks (an emulator's or a
// preservation tool's track image), presented as the raw image of its
// sectors. Each form's reader gives the cells of one track at a time; the
// tracks are decoded as IBM PC MFM or FM tracks when a read first touches
// them, and their sectors kept.
//
// The raw image has the layout most of the first tracks agree on (the size
// most of a track's sectors have, and their IDs in ascending order), so
// that a damaged track 0 (one that never syncs, lacks a sector or holds
// sectors of another size) is outvoted rather than taken; the heads are
// those the image records (one when the second side holds no sector on
// the tracks looked at), the cylinders those up to the last that holds a
// sector on either side. A 40-track diskette dumped in an 80-track drive
// (every other track empty or a copy of the one before, track 2 naming
// cylinder 1) has the cylinders of every second track. A sector is found
// on its physical track by its ID, which must name its cylinder and head;
// one the track lacks, or whose ID names another size, cylinder or head
// (a track holding a copy of another's), or whose data CRC fails, is
// unreadable: reads that touch it fail while the rest of the disk reads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/ibm_track.h"
#include "platform/host/media/medium.h"

namespace disklore::media {

// The tracks of one image file.
class TrackSource {
 public:
  virtual ~TrackSource() = default;

  virtual uint32_t cylinders() const = 0;
  virtual uint32_t heads() const = 0;  // 1 or 2

  // The bit cells of a track into `cells`, the first in the high bit of
  // the first byte, and their number into `count`; false when the image
  // does not hold the track or it lies past the file's end.
  virtual bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
                     size_t& count) = 0;
};

// The most bytes of cells a track may claim: two million cells, beyond
// any diskette's.
inline constexpr uint32_t kMostTrackBytes = 1u << 18;

// Reads a track kept as `bytes` bytes of cells at `offset` of `file` into
// `cells` and `count`, as TrackSource::track gives them; false when it
// claims more than kMostTrackBytes or lies past the file's end.
bool read_track_cells(Medium& file, uint64_t offset, uint32_t bytes, std::vector<uint8_t>& cells,
                      size_t& count);

// The tracks of one image file that keeps each track's sectors rather than
// its cells.
class SectorSource {
 public:
  virtual ~SectorSource() = default;

  virtual uint32_t cylinders() const = 0;
  virtual uint32_t heads() const = 0;  // 1 or 2

  // The sectors of a track, in the order they lie on it; none when the
  // image does not hold the track or it cannot be read.
  virtual std::vector<TrackSector> sectors(uint32_t cylinder, uint32_t head) = 0;

  // The number of sectors a track holds, as the first tracks tell: a
  // source that reads a track over several revolutions may stop at the
  // first revolution that gives them all.
  virtual void expect(uint32_t /*sectors*/) {}
};

// The diskette whose tracks `source` gives; none, with `why` set to a short
// reason, when none of its first tracks holds a sector.
std::unique_ptr<Medium> open_cell_disk(std::unique_ptr<TrackSource> source, std::string* why);

// The same, for an image that keeps sectors: the same geometry, and a
// sector found the same way.
std::unique_ptr<Medium> open_sector_disk(std::unique_ptr<SectorSource> source, std::string* why);

}  // namespace disklore::media
