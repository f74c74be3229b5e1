#pragma once
// ImageDisk diskette archives (.IMD): a diskette recorded track by track,
// presented as the raw image of the diskette.
//
// Layout (every number a byte unless said otherwise):
//
//   a text header, "IMD " first (the version and date, then any comment),
//   ended by the byte 1Ah; then track records to the end of the file:
//
//   +0   1  mode: the recording rate and density, 0 to 5
//   +1   1  physical cylinder
//   +2   1  physical head in bit 0; bit 7: a cylinder map follows the
//           sector map, bit 6: a head map follows it
//   +3   1  sectors in the track (n)
//   +4   1  sector size code: 128 << code bytes, 0 to 6
//   +5   n  sector numbering map: the ID of each sector, in track order
//        n  cylinder map (bit 7), the cylinder each sector's ID names
//        n  head map (bit 6), the head each sector's ID names
//   then for each sector of the map, a data record:
//        1  type: 0 no data could be read;
//               1 data follows, 2 one byte follows that fills the sector;
//               3 and 4 the same for a sector with a deleted-data mark;
//               5 and 6 the same for a sector read with a data error;
//               7 and 8 deleted-data mark and data error together
//        s  the sector's bytes (odd types), or 1 fill byte (even types)
//
// The raw image has the layout and rules of cell_disk.h: the sector size
// and IDs most of the first tracks agree on, so that a damaged first track
// (short of a sector, of another size, missing) is outvoted; the heads
// those the tracks reach (one when the second side holds no sector on the
// first tracks), the cylinders up to the last that holds a sector. A
// sector is found on its track by its ID, whose cylinder and head (those
// of the maps, else the track's) must be the track's; one the archive
// lacks, could not read, read with a data error, or whose ID fits another
// place, is unreadable: reads that touch it fail while the rest of the
// disk reads. The archive's file is read as its tracks are; the tracks
// after twice as many sectors as a PC drive can address, or twice a
// diskette's bytes, are not read.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

// Whether `file` begins as an ImageDisk archive (its "IMD " signature).
bool is_imd(Medium& file);

// The diskette inside the ImageDisk archive `file`; none, with `why` set
// to a short reason, when it cannot be read at all (no end to its header,
// no track, a disk larger than any diskette).
std::unique_ptr<Medium> open_imd(std::unique_ptr<Medium> file, std::string* why);

}  // namespace disklore::media
