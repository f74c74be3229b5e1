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

// Where a sector of the raw image has its data block in the records; none
// (0 bytes) for a sector the image has no readable data for.
struct Slot {
  uint64_t block = 0;
  uint32_t bytes = 0;
};

// The blocks of the sectors one read touches are read at once when they
// lie within this much of the records; otherwise each alone.
constexpr uint64_t kJoinedBlocks = 256u << 10;

// The raw image, each sector unpacked from its data block when it is read.
class Td0Disk : public Medium {
 public:
  Td0Disk(std::unique_ptr<Medium> records, std::vector<Slot> slots, uint32_t sector_bytes)
      : records_(std::move(records)),
        slots_(std::move(slots)),
        sector_bytes_(sector_bytes),
        sector_(sector_bytes) {}

  uint64_t length() const override { return uint64_t{sector_bytes_} * slots_.size(); }

  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length() || n > length() - offset) return false;
    if (n == 0) return true;
    const uint64_t first = offset / sector_bytes_;
    const uint64_t last = (offset + n - 1) / sector_bytes_;
    uint64_t lo = UINT64_MAX, hi = 0;
    for (uint64_t s = first; s <= last; ++s) {
      const Slot& slot = slots_[static_cast<size_t>(s)];
      if (slot.bytes == 0) return false;
      lo = std::min(lo, slot.block);
      hi = std::max(hi, slot.block + slot.bytes);
    }
    const bool joined = hi - lo <= kJoinedBlocks;
    if (joined && !load(lo, hi - lo)) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint64_t s = first; s <= last; ++s) {
      const Slot& slot = slots_[static_cast<size_t>(s)];
      if (!joined && !load(slot.block, slot.bytes)) return false;
      const uint8_t* block = packed_.data() + (joined ? slot.block - lo : 0);
      // The part of this sector the read wants.
      const uint64_t from = std::max(offset, s * sector_bytes_);
      const uint64_t to = std::min(offset + n, (s + 1) * sector_bytes_);
      uint8_t* into = out + (from - offset);
      if (to - from == sector_bytes_) {
        if (!td0::unpack_sector(block, slot.bytes, into, sector_bytes_)) return false;
      } else {
        if (!td0::unpack_sector(block, slot.bytes, sector_.data(), sector_bytes_)) return false;
        std::memcpy(into, sector_.data() + (from - s * sector_bytes_), to - from);
      }
    }
    return true;
  }

 private:
  // The `n` bytes of the records at `at` into packed_.
  bool load(uint64_t at, uint64_t n) {
    packed_.resize(static_cast<size_t>(n));
    return records_->read(at, packed_.data(), packed_.size());
  }

  std::unique_ptr<Medium> records_;
  std::vector<Slot> slots_;
  uint32_t sector_bytes_;
  std::vector<uint8_t> sector_;
  std::vector<uint8_t> packed_;
};

std::unique_ptr<Medium> lay_out(std::unique_ptr<Medium> records, const Tracks& tracks,
                                const Geometry& g) {
  std::vector<Slot> slots(g.sector_count());
  for (const Sector& s : tracks.sectors) {
    const int64_t slot = g.slot(s);
    // The first good copy of a sector stands; a duplicate adds nothing.
    if (slot < 0 || !s.readable || slots[static_cast<size_t>(slot)].bytes != 0) continue;
    slots[static_cast<size_t>(slot)] = Slot{s.block, s.block_bytes};
  }
  return std::make_unique<Td0Disk>(std::move(records), std::move(slots),
                                   td0::sector_bytes(g.size_code));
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
  // The data blocks are in the file itself, or in the stream decoded.
  std::unique_ptr<Medium> decoded = in.take_decoded();
  return lay_out(decoded ? std::move(decoded) : std::move(file), tracks, g);
}

}  // namespace disklore::media
