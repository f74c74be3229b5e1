#include "platform/host/media/hxc_mfm.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"

namespace disklore::media {

namespace {

constexpr size_t kHeaderBytes = 19;
constexpr size_t kEntryBytes = 11;
constexpr uint32_t kMostTracks = 256;  // more than any diskette drive steps to

struct Entry {
  uint64_t offset = 0;
  uint32_t bytes = 0;
  bool present = false;
};

class MfmTracks : public TrackSource {
 public:
  MfmTracks(std::unique_ptr<Medium> file, std::vector<Entry> entries, uint32_t cylinders,
            uint32_t heads)
      : file_(std::move(file)),
        entries_(std::move(entries)),
        cylinders_(cylinders),
        heads_(heads) {}

  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }

  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    if (cylinder >= cylinders_ || head >= heads_) return false;
    const Entry& e = entries_[size_t{cylinder} * heads_ + head];
    return e.present && read_track_cells(*file_, e.offset, e.bytes, cells, count);
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<Entry> entries_;  // by cylinder and head
  uint32_t cylinders_;
  uint32_t heads_;
};

}  // namespace

bool is_hxc_mfm(Medium& file) {
  char sig[7];
  return file.read(0, sig, sizeof sig) && std::memcmp(sig, "HXCMFM", 7) == 0;
}

std::unique_ptr<Medium> open_hxc_mfm(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes];
  if (!file || !file->read(0, h, sizeof h) || std::memcmp(h, "HXCMFM", 7) != 0)
    return fail("it is not an HxC MFM image");
  const uint32_t tracks = get_le16(h + 7);
  const uint32_t sides = h[9];
  if (tracks == 0 || tracks > kMostTracks || sides < 1 || sides > 2)
    return fail("the HxC MFM image's header names no track or too many");
  const uint64_t list = get_le32(h + 15);
  const uint64_t n = uint64_t{tracks} * sides;
  if (list > file->length() || n * kEntryBytes > file->length() - list)
    return fail("the HxC MFM image's track list lies past its end");
  std::vector<uint8_t> raw(static_cast<size_t>(n * kEntryBytes));
  if (!file->read(list, raw.data(), raw.size()))
    return fail("the HxC MFM image's track list is unreadable");
  std::vector<Entry> entries(static_cast<size_t>(n));
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = &raw[i * kEntryBytes];
    const uint32_t cylinder = get_le16(e);
    const uint32_t side = e[2];
    if (cylinder >= tracks || side >= sides) continue;
    entries[size_t{cylinder} * sides + side] = {get_le32(e + 7), get_le32(e + 3), true};
  }
  return open_cell_disk(
      std::make_unique<MfmTracks>(std::move(file), std::move(entries), tracks, sides), why);
}

}  // namespace disklore::media
