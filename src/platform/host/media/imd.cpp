#include "platform/host/media/imd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace disklore::media {

namespace {

constexpr uint64_t kMaxDisk = uint64_t{16} << 20;  // larger than any diskette
// Every sector a PC drive can address, twice over: the records past this
// many are not read, as each one read is kept in memory until the disk's
// size is known.
constexpr size_t kMostSectors = size_t{2} * 256 * 2 * 255;
constexpr uint8_t kHeaderEnd = 0x1A;
constexpr uint8_t kLastMode = 5;
constexpr uint8_t kLastSizeCode = 6;
constexpr uint8_t kLastRecordType = 8;
constexpr uint8_t kCylinderMap = 0x80;
constexpr uint8_t kHeadMap = 0x40;

// Reads a medium front to back through a buffer, as the track records are
// parsed a few bytes at a time.
class Cursor {
 public:
  Cursor(Medium& m, uint64_t pos) : m_(m), pos_(pos) {}

  uint64_t pos() const { return pos_; }
  bool at_end() const { return pos_ >= m_.length(); }

  bool byte(uint8_t& b) { return bytes(&b, 1); }
  bool bytes(uint8_t* out, size_t n) {
    while (n > 0) {
      if (!in_buffer() && !fill()) return false;
      const size_t at = static_cast<size_t>(pos_ - buf_pos_);
      const size_t take = std::min(n, buf_.size() - at);
      std::memcpy(out, buf_.data() + at, take);
      out += take;
      n -= take;
      pos_ += take;
    }
    return true;
  }
  // Steps over `n` bytes; false when fewer are left.
  bool skip(uint64_t n) {
    if (n > m_.length() - std::min(pos_, m_.length())) return false;
    pos_ += n;
    return true;
  }

 private:
  static constexpr size_t kChunk = size_t{64} * 1024;

  bool in_buffer() const { return pos_ >= buf_pos_ && pos_ - buf_pos_ < buf_.size(); }
  bool fill() {
    if (at_end()) return false;
    buf_.resize(static_cast<size_t>(std::min<uint64_t>(kChunk, m_.length() - pos_)));
    buf_pos_ = pos_;
    if (m_.read(pos_, buf_.data(), buf_.size())) return true;
    buf_.clear();
    return false;
  }

  Medium& m_;
  uint64_t pos_;
  std::vector<uint8_t> buf_;
  uint64_t buf_pos_ = 0;
};

enum class Kind : uint8_t { kData, kFill, kBad };

// One sector as the archive records it.
struct Recorded {
  uint8_t id = 0;
  Kind kind = Kind::kBad;
  uint8_t fill = 0;
  uint64_t offset = 0;  // of its bytes in the file (kData)
};

struct Track {
  uint8_t cylinder = 0;
  uint8_t head = 0;
  uint8_t size_code = 0;
  size_t first = 0;  // its sectors in Archive::sectors
  size_t count = 0;
};

struct Archive {
  std::vector<Track> tracks;
  std::vector<Recorded> sectors;
};

// The data record of one sector, `size` bytes long; false when the record
// is not one or the file ends inside it.
bool read_record(Cursor& in, uint32_t size, Recorded& s) {
  uint8_t type = 0;
  if (!in.byte(type) || type > kLastRecordType) return false;
  if (type == 0) {
    s.kind = Kind::kBad;
    return true;
  }
  const bool error = type >= 5;
  if (type % 2 == 1) {
    s.kind = error ? Kind::kBad : Kind::kData;
    s.offset = in.pos();
    return in.skip(size);
  }
  s.kind = error ? Kind::kBad : Kind::kFill;
  return in.byte(s.fill);
}

// One track record into `a`; false at the end of the file or where the
// records stop making sense (what follows cannot be found).
bool read_track(Cursor& in, Archive& a) {
  uint8_t head[5];
  if (!in.bytes(head, sizeof head)) return false;
  Track t{head[1], static_cast<uint8_t>(head[2] & 0x3F), head[4], a.sectors.size(), head[3]};
  if (head[0] > kLastMode || t.head > 1 || t.size_code > kLastSizeCode) return false;
  std::array<uint8_t, 255> ids{};
  if (!in.bytes(ids.data(), t.count)) return false;
  const uint64_t maps =
      uint64_t{(head[2] & kCylinderMap) ? 1u : 0u} + ((head[2] & kHeadMap) ? 1 : 0);
  if (!in.skip(maps * t.count)) return false;
  const uint32_t size = 128u << t.size_code;
  for (size_t i = 0; i < t.count; ++i) {
    Recorded s;
    s.id = ids[i];
    if (!read_record(in, size, s)) {
      t.count = i;  // the sectors read so far still count
      a.tracks.push_back(t);
      return false;
    }
    a.sectors.push_back(s);
  }
  a.tracks.push_back(t);
  return true;
}

// Where the text header ends; false when it never does.
bool skip_header(Cursor& in) {
  uint8_t b = 0;
  while (in.byte(b))
    if (b == kHeaderEnd) return true;
  return false;
}

// A sector of the raw image: its number in the grid and its record.
struct Placed {
  uint32_t slot = 0;
  Recorded sector;
};

class ImdDisk : public Medium {
 public:
  ImdDisk(std::unique_ptr<Medium> file, std::vector<Placed> placed, uint32_t sector_bytes,
          uint64_t length)
      : file_(std::move(file)),
        placed_(std::move(placed)),
        sector_bytes_(sector_bytes),
        length_(length) {}

  uint64_t length() const override { return length_; }

  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    auto next = first_at_or_after(static_cast<uint32_t>(offset / sector_bytes_));
    while (n > 0) {
      const auto slot = static_cast<uint32_t>(offset / sector_bytes_);
      const uint32_t within = static_cast<uint32_t>(offset % sector_bytes_);
      const size_t take = std::min<uint64_t>(n, sector_bytes_ - within);
      if (next == placed_.end() || next->slot != slot) return false;  // not in the archive
      const Recorded* s = &(next++)->sector;
      if (s->kind == Kind::kBad) return false;
      if (s->kind == Kind::kFill) {
        std::memset(out, s->fill, take);
      } else if (!read_file(s->offset + within, out, take)) {
        return false;
      }
      out += take;
      offset += take;
      n -= take;
    }
    return true;
  }

 private:
  // The archive's bytes through a window of the file: a track's sectors
  // lie close together, and a file system reads a disk front to back.
  bool read_file(uint64_t at, uint8_t* out, size_t n) {
    if (at < window_from_ || at - window_from_ + n > window_.size()) {
      if (n >= kWindow) return file_->read(at, out, n);
      const uint64_t left = file_->length() - std::min(at, file_->length());
      window_.resize(static_cast<size_t>(std::min<uint64_t>(kWindow, left)));
      window_from_ = at;
      if (n > window_.size() || !file_->read(at, window_.data(), window_.size())) {
        window_.clear();
        return false;
      }
    }
    std::memcpy(out, window_.data() + (at - window_from_), n);
    return true;
  }

  // The first sector recorded for `slot` or a later one; the sectors of one
  // read follow it one by one, as the slots are unique and in order.
  std::vector<Placed>::const_iterator first_at_or_after(uint32_t slot) const {
    return std::lower_bound(placed_.begin(), placed_.end(), slot,
                            [](const Placed& p, uint32_t s) { return p.slot < s; });
  }

  static constexpr size_t kWindow = size_t{64} * 1024;

  std::unique_ptr<Medium> file_;
  std::vector<uint8_t> window_;
  uint64_t window_from_ = 0;
  std::vector<Placed> placed_;  // by slot, one each
  uint32_t sector_bytes_;
  uint64_t length_;
};

// The track whose geometry the raw image takes.
const Track& first_track(const Archive& a) {
  for (const Track& t : a.tracks)
    if (t.cylinder == 0 && t.head == 0) return t;
  return a.tracks.front();
}

// The sectors of `a` that fit the grid, by slot; a slot recorded twice
// keeps a readable copy before an unreadable one.
std::vector<Placed> place(const Archive& a, const Track& grid, const std::array<int, 256>& index,
                          uint32_t spt, uint32_t heads) {
  std::vector<Placed> placed;
  for (const Track& t : a.tracks) {
    if (t.size_code != grid.size_code) continue;
    for (size_t i = t.first; i < t.first + t.count; ++i) {
      const Recorded& s = a.sectors[i];
      if (index[s.id] < 0) continue;
      const uint32_t slot = (uint32_t{t.cylinder} * heads + t.head) * spt + uint32_t(index[s.id]);
      placed.push_back({slot, s});
    }
  }
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& x, const Placed& y) {
    return x.slot < y.slot ||
           (x.slot == y.slot && x.sector.kind != Kind::kBad && y.sector.kind == Kind::kBad);
  });
  placed.erase(std::unique(placed.begin(), placed.end(),
                           [](const Placed& x, const Placed& y) { return x.slot == y.slot; }),
               placed.end());
  return placed;
}

}  // namespace

bool is_imd(Medium& file) {
  char sig[4];
  return file.read(0, sig, sizeof sig) && std::memcmp(sig, "IMD ", 4) == 0;
}

std::unique_ptr<Medium> open_imd(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  if (!file || !is_imd(*file)) return fail("it is not an ImageDisk archive");
  Cursor in(*file, 0);
  if (!skip_header(in)) return fail("the ImageDisk header has no end");
  Archive a;
  while (!in.at_end() && a.sectors.size() < kMostSectors && read_track(in, a)) {
  }
  if (a.tracks.empty()) return fail("the ImageDisk archive holds no track");

  const Track& grid = first_track(a);
  std::array<int, 256> index;
  index.fill(-1);
  for (size_t i = grid.first; i < grid.first + grid.count; ++i) index[a.sectors[i].id] = 0;
  uint32_t spt = 0;
  for (int& slot : index)
    if (slot == 0) slot = static_cast<int>(spt++);
  if (spt == 0) return fail("the first track of the ImageDisk archive has no sector");

  uint32_t cylinders = 0;
  uint32_t heads = 0;
  for (const Track& t : a.tracks) {
    cylinders = std::max(cylinders, t.cylinder + 1u);
    heads = std::max(heads, t.head + 1u);
  }
  const uint32_t sector_bytes = 128u << grid.size_code;
  const uint64_t length = uint64_t{cylinders} * heads * spt * sector_bytes;
  if (length > kMaxDisk) return fail("the ImageDisk archive claims a disk larger than a diskette");

  std::vector<Placed> placed = place(a, grid, index, spt, heads);
  return std::make_unique<ImdDisk>(std::move(file), std::move(placed), sector_bytes, length);
}

}  // namespace disklore::media
