#include "platform/host/media/cell_disk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/host/media/ibm_track.h"

namespace disklore::media {

namespace {

constexpr uint64_t kMaxDisk = uint64_t{16} << 20;  // larger than any diskette
constexpr uint32_t kLeastSteppedTracks = 60;

using Sectors = std::vector<TrackSector>;

// The tracks of bit cells, decoded as IBM PC MFM tracks.
class DecodedTracks : public SectorSource {
 public:
  explicit DecodedTracks(std::unique_ptr<TrackSource> cells) : cells_(std::move(cells)) {}

  uint32_t cylinders() const override { return cells_->cylinders(); }
  uint32_t heads() const override { return cells_->heads(); }

  Sectors sectors(uint32_t cylinder, uint32_t head) override {
    std::vector<uint8_t> cells;
    size_t count = 0;
    if (!cells_->track(cylinder, head, cells, count)) return {};
    return decode_ibm_track(cells.data(), std::min(count, cells.size() * 8));
  }

 private:
  std::unique_ptr<TrackSource> cells_;
};

Sectors decode(SectorSource& source, uint32_t cylinder, uint32_t head) {
  return source.sectors(cylinder, head);
}

// The tracks decoded while the geometry is learnt, kept for the reads that
// follow (the first tracks hold the boot sector and the directory): each
// given once more, then let go, so that opening decodes nothing twice.
class Opening : public SectorSource {
 public:
  explicit Opening(std::unique_ptr<SectorSource> source) : source_(std::move(source)) {}

  uint32_t cylinders() const override { return source_->cylinders(); }
  uint32_t heads() const override { return source_->heads(); }

  Sectors sectors(uint32_t cylinder, uint32_t head) override {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->cylinder == cylinder && it->head == head) {
        Sectors out = std::move(it->sectors);
        kept_.erase(it);
        return out;
      }
    Sectors out = source_->sectors(cylinder, head);
    if (opening_) kept_.push_back({cylinder, head, out});
    return out;
  }

  void expect(uint32_t sectors) override { source_->expect(sectors); }
  void opened() { opening_ = false; }

 private:
  struct Kept {
    uint32_t cylinder;
    uint32_t head;
    Sectors sectors;
  };
  std::unique_ptr<SectorSource> source_;
  std::vector<Kept> kept_;
  bool opening_ = true;
};

// The cylinder the first sector of a track names, or -1 with none.
int named_cylinder(SectorSource& source, uint32_t cylinder) {
  const Sectors s = decode(source, cylinder, 0);
  return s.empty() ? -1 : s.front().cylinder;
}

// Whether the tracks are a 40-track diskette's dumped in an 80-track drive:
// every other track empty or a copy of the one before, the second
// cylinder at track 2.
bool double_stepped(SectorSource& source) {
  // A 40-track diskette stepped twice fills some 80 tracks.
  if (source.cylinders() < kLeastSteppedTracks || named_cylinder(source, 2) != 1) return false;
  const int between = named_cylinder(source, 1);
  return between == -1 || between == 0;
}

// Where the raw image's sectors lie: the sector size and each ID's place
// within its track.
struct Grid {
  uint8_t size_code = 0;
  std::array<int, 256> index{};
  uint32_t spt = 0;
  uint32_t heads = 0;
  uint32_t cylinders = 0;
  uint32_t step = 1;  // 2: a 40-track diskette in an 80-track dump
};

class CellDisk : public Medium {
 public:
  CellDisk(std::unique_ptr<SectorSource> source, const Grid& grid)
      : source_(std::move(source)),
        grid_(grid),
        sector_bytes_(128u << grid.size_code),
        length_(uint64_t{grid.cylinders} * grid.heads * grid.spt * sector_bytes_),
        tracks_(size_t{grid.cylinders} * grid.heads) {}

  uint64_t length() const override { return length_; }

  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
      const uint64_t slot = offset / sector_bytes_;
      const auto within = static_cast<size_t>(offset % sector_bytes_);
      const size_t take = std::min<uint64_t>(n, sector_bytes_ - within);
      const TrackSector* s = sector(slot);
      if (!s) return false;
      std::memcpy(out, s->data.data() + within, take);
      out += take;
      offset += take;
      n -= take;
    }
    return true;
  }

 private:
  // The good sector of `slot`; none when its track lacks it or it did not
  // read.
  const TrackSector* sector(uint64_t slot) {
    const auto track = static_cast<size_t>(slot / grid_.spt);
    const auto place = static_cast<int>(slot % grid_.spt);
    std::optional<Sectors>& t = tracks_[track];
    if (!t)
      t = decode(*source_, static_cast<uint32_t>(track / grid_.heads) * grid_.step,
                 static_cast<uint32_t>(track % grid_.heads));
    for (const TrackSector& s : *t)
      if (s.good && s.size_code == grid_.size_code && grid_.index[s.id] == place) return &s;
    return nullptr;
  }

  std::unique_ptr<SectorSource> source_;
  Grid grid_;
  uint32_t sector_bytes_;
  uint64_t length_;
  std::vector<std::optional<Sectors>> tracks_;  // by cylinder and head, once decoded
};

}  // namespace

std::unique_ptr<Medium> open_cell_disk(std::unique_ptr<TrackSource> source, std::string* why) {
  if (!source) return open_sector_disk(nullptr, why);
  return open_sector_disk(std::make_unique<DecodedTracks>(std::move(source)), why);
}

std::unique_ptr<Medium> open_sector_disk(std::unique_ptr<SectorSource> given, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  if (!given || given->cylinders() == 0 || given->heads() == 0)
    return fail("the image holds no track");
  auto source = std::make_unique<Opening>(std::move(given));
  const Sectors first = decode(*source, 0, 0);
  if (first.empty()) return fail("the first track of the image holds no sector");
  Grid g;
  g.size_code = first.front().size_code;
  g.index.fill(-1);
  for (const TrackSector& s : first)
    if (s.size_code == g.size_code) g.index[s.id] = 0;
  for (int& place : g.index)
    if (place == 0) place = static_cast<int>(g.spt++);
  source->expect(g.spt);
  g.heads = std::min<uint32_t>(source->heads(), 2);
  if (g.heads == 2 && decode(*source, 0, 1).empty()) g.heads = 1;
  g.step = double_stepped(*source) ? 2 : 1;
  g.cylinders = (source->cylinders() + g.step - 1) / g.step;
  while (g.cylinders > 1 && decode(*source, (g.cylinders - 1) * g.step, 0).empty()) --g.cylinders;
  const uint64_t length = uint64_t{g.cylinders} * g.heads * g.spt * (128u << g.size_code);
  if (length > kMaxDisk) return fail("the image claims a disk larger than a diskette");
  source->opened();
  return std::make_unique<CellDisk>(std::move(source), g);
}

}  // namespace disklore::media
