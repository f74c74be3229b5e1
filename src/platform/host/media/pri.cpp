#include "platform/host/media/pri.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
#include "platform/host/media/pce_chunks.h"

namespace disklore::media {

namespace {

constexpr uint32_t kMostCylinders = 256;  // more than any diskette drive steps to
constexpr uint32_t kTrackHeaderBytes = 16;

struct Track {
  PceChunk data;  // its "DATA" chunk
  uint32_t cells = 0;
  bool present = false;
};

class PriTracks : public TrackSource {
 public:
  PriTracks(std::unique_ptr<Medium> file, std::vector<Track> tracks, uint32_t cylinders,
            uint32_t heads)
      : file_(std::move(file)), tracks_(std::move(tracks)), cylinders_(cylinders), heads_(heads) {}

  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }

  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    if (cylinder >= cylinders_ || head >= heads_) return false;
    const Track& t = tracks_[size_t{cylinder} * 2 + head];
    if (!t.present || !read_pce_chunk(*file_, t.data, kMostTrackBytes, cells)) return false;
    count = std::min<size_t>(t.cells, cells.size() * 8);
    return count > 0;
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<Track> tracks_;  // by cylinder and head, two heads a cylinder
  uint32_t cylinders_;
  uint32_t heads_;
};

}  // namespace

bool is_pri(Medium& file) {
  uint64_t pos = 0;
  PceChunk c;
  return next_pce_chunk(file, pos, c) && c.is("PRI ") && pce_chunk_holds(file, c, 64);
}

std::unique_ptr<Medium> open_pri(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  if (!file || !is_pri(*file)) return fail("it is not a PCE raw track image");
  std::vector<Track> tracks(size_t{kMostCylinders} * 2);
  uint32_t cylinders = 0;
  uint32_t heads = 0;
  Track* current = nullptr;
  uint64_t pos = 0;
  PceChunk c;
  // Every chunk lies whole inside the file, so the walk ends within its length.
  while (next_pce_chunk(*file, pos, c) && !c.is("END ")) {
    if (c.is("TRAK")) {
      current = nullptr;
      std::vector<uint8_t> h;
      if (!read_pce_chunk(*file, c, 64, h) || h.size() < kTrackHeaderBytes) continue;
      const uint32_t cylinder = get_be32(&h[0]);
      const uint32_t head = get_be32(&h[4]);
      if (cylinder >= kMostCylinders || head >= 2) continue;
      current = &tracks[size_t{cylinder} * 2 + head];
      *current = Track{{}, get_be32(&h[8]), false};
      cylinders = std::max(cylinders, cylinder + 1);
      heads = std::max(heads, head + 1);
    } else if (c.is("DATA") && current) {
      current->data = c;
      current->present = true;
    }
  }
  if (cylinders == 0) return fail("the PCE raw track image holds no track");
  return open_cell_disk(
      std::make_unique<PriTracks>(std::move(file), std::move(tracks), cylinders, heads), why);
}

}  // namespace disklore::media
