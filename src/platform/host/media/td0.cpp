#include "platform/host/media/td0.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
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

// The image's tracks by cylinder and head, each sector unpacked from its
// data block when its track is asked for.
class Td0Tracks : public SectorSource {
 public:
  Td0Tracks(std::unique_ptr<Medium> records, Tracks tracks, uint32_t heads)
      : records_(std::move(records)),
        tracks_(std::move(tracks)),
        heads_(heads),
        by_track_(size_t{tracks_.cylinders} * 2) {
    for (size_t i = 0; i < tracks_.sectors.size(); ++i) {
      const Sector& s = tracks_.sectors[i];
      if (s.head <= 1) by_track_[size_t{s.cylinder} * 2 + s.head].push_back(i);
    }
  }

  uint32_t cylinders() const override { return tracks_.cylinders; }
  uint32_t heads() const override { return heads_; }

  // The sectors with an ID and a size a PC knows, in the image's order: a
  // sector given twice in a track gives both, the first good one read.
  std::vector<TrackSector> sectors(uint32_t cylinder, uint32_t head) override {
    std::vector<TrackSector> out;
    if (cylinder >= tracks_.cylinders || head > 1) return out;
    for (size_t i : by_track_[size_t{cylinder} * 2 + head]) {
      const Sector& s = tracks_.sectors[i];
      if ((s.flags & td0::kNoId) != 0 || s.size_code > td0::kLargestSizeCode) continue;
      out.push_back(sector(s));
    }
    return out;
  }

 private:
  TrackSector sector(const Sector& s) {
    TrackSector t;
    t.cylinder = s.id_cylinder;
    t.head = s.id_head;
    t.id = s.number;
    t.size_code = s.size_code;
    if (s.readable) {
      packed_.resize(s.block_bytes);
      t.data.resize(td0::sector_bytes(s.size_code));
      t.good = records_->read(s.block, packed_.data(), packed_.size()) &&
               td0::unpack_sector(packed_.data(), packed_.size(), t.data.data(),
                                  static_cast<uint32_t>(t.data.size()));
      if (!t.good) t.data.clear();
    }
    return t;
  }

  std::unique_ptr<Medium> records_;
  Tracks tracks_;
  uint32_t heads_;
  std::vector<std::vector<size_t>> by_track_;  // sectors by cylinder and head
  std::vector<uint8_t> packed_;
};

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
  if (tracks.cylinders == 0) return fail("the .TD0 image has no first track");
  const uint32_t heads = std::max<uint32_t>(h[9] == 1 ? 1 : 2, tracks.heads);
  // The data blocks are in the file itself, or in the stream decoded.
  std::unique_ptr<Medium> decoded = in.take_decoded();
  return open_sector_disk(
      std::make_unique<Td0Tracks>(decoded ? std::move(decoded) : std::move(file), std::move(tracks),
                                  heads),
      why);
}

}  // namespace disklore::media
