#pragma once
// A test encoder of diskettes: the sectors of a raw image (a mkfs.fat or
// mtools image, a sector-pattern disk) written as an IBM PC drive writes
// them, into the bit cells of each track (MFM at double or high density,
// FM at single density: gaps, sync bytes, address marks with their missing
// clock cells, ID and data fields with their CRCs), and those cells into
// the images that keep bit cells (HxC HFE versions 1 and 3, HxC MFM, 86Box
// 86F, PCE PRI, TransCopy) or flux (SuperCard Pro, KryoFlux streams, MAME
// floppy images: the
// times between transitions, with a little jitter and a slow wobble of the
// drive's speed), and the sectors into PCE's PSI. Each form is written from
// its published layout.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace disklore::fluxtest {

enum class Coding : uint8_t { kMfm, kFm };

struct Format {
  Coding coding = Coding::kMfm;
  uint32_t cylinders = 40;
  uint32_t heads = 2;
  uint32_t sectors = 9;           // a track, IDs 1 up
  uint8_t size_code = 2;          // 128 << code bytes
  uint32_t track_cells = 100000;  // cells a revolution
  double cell_ns = 2000;          // a cell's length
  uint32_t rpm = 300;
  // A 40-track diskette dumped in an 80-track drive: each cylinder at every
  // other track, the tracks between empty, or copies of the one before.
  bool double_step = false;
  bool copies_between = false;
  // Sectors (counted over the whole disk from 0) written with a deleted
  // data mark.
  std::vector<uint32_t> deleted;
};

// The usual format of a PC diskette of `bytes` (160 KB to 1.44 MB); a
// format of 40 cylinders, two sides and nine sectors of 512 bytes
// otherwise.
Format format_for(size_t bytes);

// One track's cells, the first in the high bit of the first byte.
struct Track {
  std::vector<uint8_t> cells;
  size_t count = 0;
  std::vector<size_t> data_at;  // where each sector's data begins, in cells
};

// Every physical track of a diskette: `cylinders` of them (twice the
// format's when double stepped), `heads` a cylinder.
struct Tracks {
  Format format;
  uint32_t cylinders = 0;
  uint32_t heads = 0;
  std::vector<Track> tracks;  // cylinder by cylinder, its heads in turn
  const Track& at(uint32_t cylinder, uint32_t head) const {
    return tracks[size_t{cylinder} * heads + head];
  }
};

// The tracks holding the sectors of `raw` (zeros past its end).
Tracks encode(const std::string& raw, const Format& format);

// The images of bit cells.
std::string to_hfe(const Tracks& t, int version);  // 1 or 3
std::string to_hxc_mfm(const Tracks& t);
std::string to_86f(const Tracks& t);
std::string to_pri(const Tracks& t);
std::string to_tc(const Tracks& t);
// The sector image of `raw` in `format`.
std::string to_psi(const std::string& raw, const Format& format);

struct FluxOptions {
  int revolutions = 3;
  double jitter = 0.04;  // each transition, of a cell, either way
  double wobble = 0.02;  // the speed's slow swing, either way
  uint32_t seed = 1;
  // A revolution (0 up) whose every sector's data is spoilt (a cell turned
  // over in each), or -1.
  int spoilt = -1;
};

// SuperCard Pro image of the tracks (ticks of 25 ns).
std::string to_scp(const Tracks& t, const FluxOptions& o);

// MAME floppy image of the tracks: one revolution each, zlib-compressed.
std::string to_mfi(const Tracks& t, const FluxOptions& o);

// KryoFlux stream files of the tracks (named trackNN.S.raw), each with an
// index block at every revolution and one after the last; its text block
// says nothing of the
// sample clock.
std::vector<std::pair<std::string, std::string>> to_kryoflux(const Tracks& t, const FluxOptions& o);

}  // namespace disklore::fluxtest
