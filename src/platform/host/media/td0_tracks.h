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

// The bytes after the image header, as they are or through the decoder of
// advanced compression.
class Input {
 public:
  Input(Medium& file, uint64_t offset, bool compressed);

  // Exactly `n` bytes into `out`; false when the image ends first.
  bool get(uint8_t* out, size_t n);
  // Passes over `n` bytes; false when the image ends first.
  bool skip(size_t n);

 private:
  // Refills the buffer from the file; false at its end.
  bool refill();

  Medium& file_;
  uint64_t at_;  // where the buffer's next refill begins in the file
  std::unique_ptr<LzhufDecoder> decoder_;
  // The image read ahead in large pieces, not a read for every header.
  std::vector<uint8_t> buffer_;
  size_t taken_ = 0;
};

struct Sector {
  uint8_t cylinder = 0;  // the track's, as the drive was stepped
  uint8_t head = 0;      // the track's, single-density bit taken off
  uint8_t number = 0;
  uint8_t size_code = 0;
  uint8_t flags = 0;
  bool readable = false;  // its data was decoded in full and read without error
  uint32_t data = 0;      // where its data begins in Tracks::data
};

struct Tracks {
  uint32_t cylinders = 0;  // past the highest cylinder of a track, empty ones too
  uint32_t heads = 0;      // past the highest head of a track (0 or 1)
  std::vector<Sector> sectors;
  std::string data;  // the decoded data of the readable sectors, one after another
};

// How the reading of the tracks ended.
enum class TracksEnd {
  kEndMark,   // at the image's end mark
  kCut,       // the image ends early or is damaged from some track on
  kTooLarge,  // more sector data than a diskette of `limit` bytes holds
};

inline constexpr uint8_t kNoId = 0x40;
inline constexpr uint8_t kLargestSizeCode = 6;  // 8 KB

// Reads the tracks from `in` into `tracks`, decoding no more than `limit`
// bytes of sector data.
TracksEnd read_tracks(Input& in, Tracks* tracks, uint64_t limit);

// The sector's size in bytes for its size code (0 to kLargestSizeCode).
inline uint32_t sector_bytes(uint8_t size_code) {
  return 128u << size_code;
}

}  // namespace disklore::media::td0
