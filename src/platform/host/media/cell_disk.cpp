#include "platform/host/media/cell_disk.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/host/media/ibm_track.h"

namespace disklore::media {

bool read_track_cells(Medium& file, uint64_t offset, uint32_t bytes, std::vector<uint8_t>& cells,
                      size_t& count) {
  if (bytes > kMostTrackBytes || offset > file.length() || bytes > file.length() - offset)
    return false;
  cells.resize(bytes);
  if (!file.read(offset, cells.data(), cells.size())) return false;
  count = size_t{bytes} * 8;
  return true;
}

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
// follow (the first tracks hold the boot sector and the directory): given
// as often as opening asks, then once more to a read, then let go, so
// that nothing is decoded twice.
class Opening : public SectorSource {
 public:
  explicit Opening(std::unique_ptr<SectorSource> source) : source_(std::move(source)) {}

  uint32_t cylinders() const override { return source_->cylinders(); }
  uint32_t heads() const override { return source_->heads(); }

  Sectors sectors(uint32_t cylinder, uint32_t head) override {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (it->cylinder == cylinder && it->head == head) {
        if (opening_) return it->sectors;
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

// What a track tells of the disk's layout: the size most of its sectors
// have, and the IDs of those.
struct Layout {
  uint8_t size_code = 0;
  std::array<bool, 256> ids{};
  bool operator==(const Layout&) const = default;
};

Layout layout_of(const Sectors& track) {
  std::array<uint32_t, 256> by_size{};
  for (const TrackSector& s : track) ++by_size[s.size_code];
  Layout l;
  for (const TrackSector& s : track)
    if (by_size[s.size_code] > by_size[l.size_code]) l.size_code = s.size_code;
  for (const TrackSector& s : track)
    if (s.size_code == l.size_code) l.ids[s.id] = true;
  return l;
}

// Tracks looked at for the layout at most: those of the first cylinders.
constexpr uint32_t kMostLayoutTracks = 8;
// Votes by which the layout taken leads any other.
constexpr uint32_t kLayoutLead = 2;

// The layout most of the first cylinders' tracks agree on (each cylinder
// at every `step`th track), and whether the second
// side holds sectors: a damaged track (one that never syncs, lacks a
// sector, holds sectors of another size, or an empty side) is outvoted by
// the tracks after it, so that its sectors are unreadable rather than the
// rest at other offsets. Tracks are decoded in order only until one layout
// leads by two and the second side has held sectors or been empty twice:
// on an undamaged diskette, the two sides of cylinder 0. False when none
// of them holds a sector.
bool learn_layout(SectorSource& source, uint32_t heads, uint32_t step, Layout& layout,
                  bool& two_sides) {
  struct Vote {
    Layout layout;
    uint32_t count;
  };
  std::vector<Vote> votes;  // the leader first
  uint32_t second_empty = 0;
  two_sides = false;
  const uint32_t cylinders = (source.cylinders() + step - 1) / step;
  const uint32_t tracks = std::min(cylinders * heads, kMostLayoutTracks);
  for (uint32_t t = 0; t < tracks; ++t) {
    const Sectors s = decode(source, t / heads * step, t % heads);
    if (t % heads == 1) {
      two_sides = two_sides || !s.empty();
      second_empty += s.empty() ? 1 : 0;
    }
    if (!s.empty()) {
      const Layout l = layout_of(s);
      auto v =
          std::find_if(votes.begin(), votes.end(), [&](const Vote& o) { return o.layout == l; });
      if (v == votes.end())
        votes.push_back({l, 1});
      else
        ++v->count;
      // Of those tied, the first met leads.
      std::stable_sort(votes.begin(), votes.end(),
                       [](const Vote& a, const Vote& b) { return a.count > b.count; });
    }
    const bool sides_known = heads == 1 || two_sides || second_empty >= 2;
    const uint32_t runner_up = votes.size() > 1 ? votes[1].count : 0;
    if (sides_known && !votes.empty() && votes[0].count >= runner_up + kLayoutLead) break;
  }
  if (votes.empty()) return false;
  layout = votes[0].layout;
  return true;
}

// Whether the physical track `cylinder` holds a sector on either side: its
// last side first, the track the disk's last bytes lie on, which unpacking
// looks at next (and is given it as kept).
bool holds_sectors(SectorSource& source, uint32_t cylinder, uint32_t heads) {
  for (uint32_t h = heads; h-- > 0;)
    if (!decode(source, cylinder, h).empty()) return true;
  return false;
}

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
  // read. Its ID must name the cylinder and head it is read for, as a
  // PC's controller requires: a track that holds another's sectors (the
  // other side's copied, a cylinder the drive stepped past) has none of
  // this one's.
  const TrackSector* sector(uint64_t slot) {
    const auto track = static_cast<size_t>(slot / grid_.spt);
    const auto place = static_cast<int>(slot % grid_.spt);
    const auto cylinder = static_cast<uint32_t>(track / grid_.heads);
    const auto head = static_cast<uint32_t>(track % grid_.heads);
    std::optional<Sectors>& t = tracks_[track];
    if (!t) t = decode(*source_, cylinder * grid_.step, head);
    for (const TrackSector& s : *t)
      if (s.good && s.size_code == grid_.size_code && grid_.index[s.id] == place &&
          s.cylinder == cylinder && s.head == head)
        return &s;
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
  const uint32_t heads = std::min<uint32_t>(source->heads(), 2);
  Grid g;
  g.step = double_stepped(*source) ? 2 : 1;
  Layout layout;
  bool two_sides = false;
  if (!learn_layout(*source, heads, g.step, layout, two_sides))
    return fail("the first tracks of the image hold no sector");
  g.size_code = layout.size_code;
  g.index.fill(-1);
  for (size_t id = 0; id < layout.ids.size(); ++id)
    if (layout.ids[id]) g.index[id] = static_cast<int>(g.spt++);
  source->expect(g.spt);
  g.heads = two_sides ? 2 : 1;
  g.cylinders = (source->cylinders() + g.step - 1) / g.step;
  while (g.cylinders > 1 && !holds_sectors(*source, (g.cylinders - 1) * g.step, g.heads))
    --g.cylinders;
  const uint64_t length = uint64_t{g.cylinders} * g.heads * g.spt * (128u << g.size_code);
  if (length > kMaxDisk) return fail("the image claims a disk larger than a diskette");
  source->opened();
  return std::make_unique<CellDisk>(std::move(source), g);
}

}  // namespace disklore::media
