#include "platform/host/media/imd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/host/media/cell_disk.h"

namespace disklore::media {

namespace {

// Every sector a PC drive can address, twice over: the records past this
// many are not read, as each one read is kept in memory until the disk's
// size is known.
constexpr size_t kMostSectors = size_t{2} * 256 * 2 * 255;
// Nor past twice a diskette's bytes, all sectors recorded told together:
// the sectors of the tracks read are held in memory.
constexpr uint64_t kMostClaimed = uint64_t{32} << 20;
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
  uint8_t cylinder = 0;  // as its ID names them: the maps', else the track's
  uint8_t head = 0;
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
  uint64_t claimed = 0;  // the bytes of every sector recorded, all told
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
  std::array<uint8_t, 255> cylinders{};
  std::array<uint8_t, 255> heads{};
  cylinders.fill(t.cylinder);
  heads.fill(t.head);
  if (!in.bytes(ids.data(), t.count)) return false;
  if ((head[2] & kCylinderMap) && !in.bytes(cylinders.data(), t.count)) return false;
  if ((head[2] & kHeadMap) && !in.bytes(heads.data(), t.count)) return false;
  const uint32_t size = 128u << t.size_code;
  for (size_t i = 0; i < t.count; ++i) {
    Recorded s;
    s.id = ids[i];
    s.cylinder = cylinders[i];
    s.head = heads[i];
    if (!read_record(in, size, s)) {
      t.count = i;  // the sectors read so far still count
      if (t.count > 0) a.tracks.push_back(t);
      return false;
    }
    a.sectors.push_back(s);
    a.claimed += size;
  }
  // A track without sectors adds nothing to the disk (and would only cost
  // memory, five bytes of the file each).
  if (t.count > 0) a.tracks.push_back(t);
  return true;
}

// Where the text header ends; false when it never does.
bool skip_header(Cursor& in) {
  uint8_t b = 0;
  while (in.byte(b))
    if (b == kHeaderEnd) return true;
  return false;
}

// The archive's tracks by cylinder and head, each sector's bytes read from
// the file when its track is asked for.
class ImdTracks : public SectorSource {
 public:
  ImdTracks(std::unique_ptr<Medium> file, Archive archive)
      : file_(std::move(file)), a_(std::move(archive)), by_track_(size_t{256} * 2) {
    for (size_t i = 0; i < a_.tracks.size(); ++i) {
      const Track& t = a_.tracks[i];
      cylinders_ = std::max(cylinders_, t.cylinder + 1u);
      heads_ = std::max(heads_, t.head + 1u);
      by_track_[size_t{t.cylinder} * 2 + t.head].push_back(i);
    }
  }

  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }

  // Every record of the track, in the archive's order: a track recorded
  // twice gives both, and the first good copy of a sector is the one read.
  std::vector<TrackSector> sectors(uint32_t cylinder, uint32_t head) override {
    std::vector<TrackSector> out;
    if (cylinder >= cylinders_ || head >= heads_) return out;
    for (size_t k : by_track_[size_t{cylinder} * 2 + head]) {
      const Track& t = a_.tracks[k];
      for (size_t i = t.first; i < t.first + t.count; ++i) out.push_back(sector(t, a_.sectors[i]));
    }
    return out;
  }

 private:
  TrackSector sector(const Track& t, const Recorded& r) {
    TrackSector s;
    s.cylinder = r.cylinder;
    s.head = r.head;
    s.id = r.id;
    s.size_code = t.size_code;
    const size_t bytes = size_t{128} << t.size_code;
    if (r.kind == Kind::kFill) {
      s.data.assign(bytes, r.fill);
      s.good = true;
    } else if (r.kind == Kind::kData) {
      s.data.resize(bytes);
      s.good = file_->read(r.offset, s.data.data(), bytes);
      if (!s.good) s.data.clear();
    }
    return s;
  }

  std::unique_ptr<Medium> file_;
  Archive a_;
  std::vector<std::vector<size_t>> by_track_;  // a_.tracks by cylinder and head
  uint32_t cylinders_ = 0;
  uint32_t heads_ = 0;
};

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
  while (!in.at_end() && a.sectors.size() < kMostSectors && a.claimed < kMostClaimed &&
         read_track(in, a)) {
  }
  if (a.tracks.empty()) return fail("the ImageDisk archive holds no track");
  return open_sector_disk(std::make_unique<ImdTracks>(std::move(file), std::move(a)), why);
}

}  // namespace disklore::media
