#include "platform/host/media/surface86.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
#include "platform/host/media/ibm_track.h"

namespace disklore::media {

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kSlots = 512;
constexpr size_t kTrackHeaderBytes = 10;
constexpr uint32_t kMostCells = 1u << 21;  // two million: more than any diskette track
constexpr unsigned kTwoSides = 1u << 3;
constexpr unsigned kCountGiven = 1u << 7;
constexpr unsigned kSwapped = 1u << 11;
constexpr unsigned kCountWhole = 1u << 12;

class SurfaceTracks : public TrackSource {
 public:
  SurfaceTracks(std::unique_ptr<Medium> file, std::vector<uint32_t> offsets, uint32_t heads)
      : file_(std::move(file)), offsets_(std::move(offsets)), heads_(heads) {}

  uint32_t cylinders() const override {
    return static_cast<uint32_t>((offsets_.size() / heads_ + step_ - 1) / step_);
  }
  uint32_t heads() const override { return heads_; }

  // Each cylinder at every other track, from now on.
  void step_twice() { step_ = 2; }

  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    const size_t slot = (size_t{cylinder} * step_) * heads_ + head;
    if (head >= heads_ || slot >= offsets_.size() || offsets_[slot] == 0) return false;
    const uint64_t at = offsets_[slot];
    uint8_t h[kTrackHeaderBytes];  // flags, cell count, index position
    if (at > file_->length() || sizeof h > file_->length() - at || !file_->read(at, h, sizeof h))
      return false;
    const uint32_t cell_count = get_le32(h + 2);
    const uint64_t bytes = (uint64_t{cell_count} + 7) / 8;
    if (cell_count == 0 || cell_count > kMostCells || bytes > file_->length() - at - sizeof h)
      return false;
    cells.resize(static_cast<size_t>(bytes));
    if (!file_->read(at + sizeof h, cells.data(), cells.size())) return false;
    count = cell_count;
    return true;
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<uint32_t> offsets_;  // by cylinder and head, as the file orders them
  uint32_t heads_;
  uint32_t step_ = 1;
};

// The cylinder the first sector of a track names, or -1 with none.
int named_cylinder(TrackSource& source, uint32_t cylinder) {
  std::vector<uint8_t> cells;
  size_t count = 0;
  if (!source.track(cylinder, 0, cells, count)) return -1;
  const std::vector<TrackSector> sectors = decode_ibm_track(cells.data(), count);
  return sectors.empty() ? -1 : sectors.front().cylinder;
}

}  // namespace

bool is_86f(Medium& file) {
  char sig[4];
  return file.read(0, sig, sizeof sig) && std::memcmp(sig, "86BF", 4) == 0;
}

std::unique_ptr<Medium> open_86f(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes + kSlots * 4];
  if (!file || !file->read(0, h, sizeof h) || std::memcmp(h, "86BF", 4) != 0)
    return fail("it is not an 86Box surface image, or its track table is cut short");
  const unsigned flags = get_le16(h + 6);
  if (h[5] != 2) return fail("the 86Box image is of a version not known");
  if ((flags & kSwapped) != 0 ||
      (flags & (kCountGiven | kCountWhole)) != (kCountGiven | kCountWhole))
    return fail("the 86Box image does not name each track's cell count whole");
  const uint32_t heads = (flags & kTwoSides) != 0 ? 2 : 1;
  size_t used = 0;
  std::vector<uint32_t> offsets(kSlots);
  for (size_t i = 0; i < kSlots; ++i) {
    offsets[i] = get_le32(h + kHeaderBytes + i * 4);
    if (offsets[i] != 0) used = i + 1;
  }
  if (used == 0) return fail("the 86Box image holds no track");
  offsets.resize((used + heads - 1) / heads * heads);
  auto source = std::make_unique<SurfaceTracks>(std::move(file), std::move(offsets), heads);
  // Every other track a copy or empty: the second cylinder lies at track 2.
  if (source->cylinders() >= 3 && named_cylinder(*source, 2) == 1) source->step_twice();
  return open_cell_disk(std::move(source), why);
}

}  // namespace disklore::media
