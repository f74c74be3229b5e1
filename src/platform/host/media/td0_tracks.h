#pragma once
// The tracks of a .TD0 image (see td0.h for the byte table): the sector
// headers of every track in the order the image gives them, with each
// sector's data decoded.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/media/lzhuf.h"
#include "platform/host/media/medium.h"

namespace disklore::media::td0 {

// The bytes after the image header (the records of the tracks), as they
// are or through the decoder of advanced compression. Of an image with
// advanced compression, every byte decoded is kept, so that a sector's
// data can be unpacked again from it when the sector is read.
class Input {
 public:
  Input(Medium& file, uint64_t offset, bool compressed);

  // Exactly `n` bytes into `out`; false when the image ends first.
  bool get(uint8_t* out, size_t n);
  // Passes over `n` bytes; false when the image ends first.
  bool skip(size_t n);

  // Where the next byte lies in the records: in the file, or in the
  // decoded stream.
  uint64_t position() const { return position_; }
  // The records as a medium that position() addresses: of advanced
  // compression, the bytes decoded so far (given up by the input); else
  // none, the file itself being it.
  std::unique_ptr<Medium> take_decoded();

 private:
  // Refills the buffer from the file; false at its end.
  bool refill();

  Medium& file_;
  uint64_t at_;  // where the buffer's next refill begins in the file
  uint64_t position_;
  std::unique_ptr<LzhufDecoder> decoder_;
  std::string decoded_;
  // The image read ahead in large pieces, not a read for every header.
  std::vector<uint8_t> buffer_;
  size_t taken_ = 0;
};

struct Sector {
  uint8_t cylinder = 0;     // the track's, as the drive was stepped
  uint8_t head = 0;         // the track's, single-density bit taken off
  uint8_t id_cylinder = 0;  // as the sector's ID names them
  uint8_t id_head = 0;
  uint8_t number = 0;
  uint8_t size_code = 0;
  uint8_t flags = 0;
  bool readable = false;  // its data unpacks in full and was read without error
  uint64_t block = 0;     // where its data block (after its length) lies, Input::position()
  uint32_t block_bytes = 0;
};

struct Tracks {
  uint32_t cylinders = 0;  // past the highest cylinder of a track, empty ones too
  uint32_t heads = 0;      // past the highest head of a track (0 or 1)
  std::vector<Sector> sectors;
  uint64_t data_bytes = 0;  // the data of the readable sectors, all told
};

// How the reading of the tracks ended.
enum class TracksEnd {
  kEndMark,   // at the image's end mark
  kCut,       // the image ends early or is damaged from some track on
  kTooLarge,  // more sector data than a diskette of `limit` bytes holds
};

inline constexpr uint8_t kNoId = 0x40;
inline constexpr uint8_t kLargestSizeCode = 6;  // 8 KB

// Reads the tracks from `in` into `tracks`, their sectors' data blocks
// looked through to know the sectors that unpack in full, up to `limit`
// bytes of sector data; the data is unpacked when it is read.
TracksEnd read_tracks(Input& in, Tracks* tracks, uint64_t limit);

// Unpacks the data block `block` of `n` bytes into the `size` bytes of
// `out`; false when it does not hold them all.
bool unpack_sector(const uint8_t* block, size_t n, uint8_t* out, uint32_t size);

// The sector's size in bytes for its size code (0 to kLargestSizeCode).
inline uint32_t sector_bytes(uint8_t size_code) {
  return 128u << size_code;
}

}  // namespace disklore::media::td0
