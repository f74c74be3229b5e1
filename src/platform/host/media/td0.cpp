#include "platform/host/media/td0.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/td0_crc.h"
#include "platform/host/media/td0_tracks.h"

namespace disklore::media {

namespace {

using td0::Sector;
using td0::Tracks;

constexpr size_t kHeaderBytes = 12;
constexpr size_t kCommentHeaderBytes = 10;
constexpr uint8_t kCommentFollows = 0x80;
constexpr uint64_t kLargestDisk = 16ull << 20;

enum class Compression { kNone, kNormal, kAdvanced };

Compression signature(const uint8_t* h) {
  if (h[0] == 'T' && h[1] == 'D') return Compression::kNormal;
  if (h[0] == 't' && h[1] == 'd') return Compression::kAdvanced;
  return Compression::kNone;
}

bool header_holds(const uint8_t* h) {
  return get_le16(h + 10) == td0::crc16(h, 10);
}

// The layout of the raw image: that of the track at cylinder 0, head 0.
struct Geometry {
  uint32_t cylinders = 0;
  uint32_t heads = 0;
  uint32_t sectors = 0;  // per track, numbered first .. first + sectors - 1
  uint32_t first = 0;
  uint8_t size_code = 0;

  uint64_t sector_count() const { return uint64_t{cylinders} * heads * sectors; }
  uint64_t bytes() const { return sector_count() * td0::sector_bytes(size_code); }
  // The sector's place in the raw image, or -1 when it has none there.
  int64_t slot(const Sector& s) const {
    if (s.head >= heads || s.size_code != size_code || (s.flags & td0::kNoId) != 0 ||
        s.number < first || s.number >= first + sectors)
      return -1;
    return (int64_t{s.cylinder} * heads + s.head) * sectors + (s.number - first);
  }
};

// A sector as the first track numbers it: one with an ID and a real size.
bool counts_for_geometry(const Sector& s) {
  return s.cylinder == 0 && s.head == 0 && (s.flags & td0::kNoId) == 0 &&
         s.size_code <= td0::kLargestSizeCode;
}

bool find_geometry(const Tracks& tracks, uint8_t sides, Geometry* g) {
  const Sector* lowest = nullptr;
  for (const Sector& s : tracks.sectors)
    if (counts_for_geometry(s) && (!lowest || s.number < lowest->number)) lowest = &s;
  if (!lowest) return false;
  uint32_t last = lowest->number;
  for (const Sector& s : tracks.sectors)
    if (counts_for_geometry(s) && s.size_code == lowest->size_code)
      last = std::max<uint32_t>(last, s.number);
  g->first = lowest->number;
  g->sectors = last - g->first + 1;
  g->size_code = lowest->size_code;
  g->heads = std::max<uint32_t>(sides == 1 ? 1 : 2, tracks.heads);
  g->cylinders = tracks.cylinders;
  return true;
}

// The raw image in memory, with the sectors it holds no data for.
class Td0Disk : public Medium {
 public:
  Td0Disk(std::string bytes, std::vector<bool> readable, uint32_t sector_bytes)
      : bytes_(std::move(bytes)), readable_(std::move(readable)), sector_bytes_(sector_bytes) {}

  uint64_t length() const override { return bytes_.size(); }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
    if (n == 0) return true;
    for (uint64_t s = offset / sector_bytes_; s <= (offset + n - 1) / sector_bytes_; ++s)
      if (!readable_[s]) return false;
    std::memcpy(buffer, bytes_.data() + offset, n);
    return true;
  }

 private:
  std::string bytes_;
  std::vector<bool> readable_;
  uint32_t sector_bytes_;
};

std::unique_ptr<Medium> lay_out(const Tracks& tracks, const Geometry& g) {
  const uint32_t size = td0::sector_bytes(g.size_code);
  std::string bytes(g.bytes(), '\0');
  std::vector<bool> readable(g.sector_count(), false);
  for (const Sector& s : tracks.sectors) {
    const int64_t slot = g.slot(s);
    // The first good copy of a sector stands; a duplicate adds nothing.
    if (slot < 0 || !s.readable || readable[static_cast<size_t>(slot)]) continue;
    std::memcpy(bytes.data() + static_cast<uint64_t>(slot) * size, tracks.data.data() + s.data,
                size);
    readable[static_cast<size_t>(slot)] = true;
  }
  return std::make_unique<Td0Disk>(std::move(bytes), std::move(readable), size);
}

}  // namespace

bool is_td0(Medium& file) {
  uint8_t h[kHeaderBytes];
  return file.read(0, h, sizeof h) && signature(h) != Compression::kNone && header_holds(h);
}

std::unique_ptr<Medium> open_td0(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes];
  if (!file || !file->read(0, h, sizeof h) || signature(h) == Compression::kNone)
    return fail("not a .TD0 image");
  if (!header_holds(h)) return fail("the .TD0 image header is damaged");
  td0::Input in(*file, kHeaderBytes, signature(h) == Compression::kAdvanced);
  Tracks tracks;
  // A comment cut short leaves no tracks, which is said below.
  uint8_t comment[kCommentHeaderBytes];
  const bool comment_read = (h[7] & kCommentFollows) == 0 ||
                            (in.get(comment, sizeof comment) && in.skip(get_le16(comment + 2)));
  if (comment_read && td0::read_tracks(in, &tracks, kLargestDisk) == td0::TracksEnd::kTooLarge)
    return fail("the disk in the .TD0 image is larger than 16 MiB");
  Geometry g;
  if (!find_geometry(tracks, h[9], &g)) return fail("the .TD0 image has no first track");
  if (g.bytes() > kLargestDisk) return fail("the disk in the .TD0 image is larger than 16 MiB");
  return lay_out(tracks, g);
}

}  // namespace disklore::media
