#include "platform/host/media/transcopy.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"

namespace disklore::media {

namespace {

constexpr size_t kShapeBytes = 0x105;  // up to the tables
constexpr size_t kHeaderBytes = 0x905;
constexpr size_t kEntries = 256;
constexpr size_t kOffsets = 0x305;
constexpr size_t kLengths = 0x505;

struct Entry {
  uint64_t offset = 0;
  uint32_t bytes = 0;
};

struct Header {
  uint32_t first = 0;
  uint32_t last = 0;
  uint32_t sides = 0;
  uint32_t step = 0;
};

// The header's shape, when it makes sense: the cylinders in order, one or
// two sides, a step of one or two, and the tables hold every track.
bool shape_of(const uint8_t* h, Header& out) {
  out = {h[0x101], h[0x102], h[0x103], h[0x104]};
  return h[0] == 0x5A && h[1] == 0xA5 && out.last >= out.first && out.sides >= 1 &&
         out.sides <= 2 && out.step >= 1 && out.step <= 2 &&
         size_t{(out.last - out.first) / out.step + 1} * 2 <= kEntries;
}

class TransCopyTracks : public TrackSource {
 public:
  TransCopyTracks(std::unique_ptr<Medium> file, std::vector<Entry> entries, uint32_t heads)
      : file_(std::move(file)), entries_(std::move(entries)), heads_(heads) {}

  uint32_t cylinders() const override { return static_cast<uint32_t>(entries_.size() / 2); }
  uint32_t heads() const override { return heads_; }

  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    const size_t i = size_t{cylinder} * 2 + head;
    if (head >= heads_ || i >= entries_.size()) return false;
    const Entry& e = entries_[i];
    return e.offset != 0 && e.bytes != 0 &&
           read_track_cells(*file_, e.offset, e.bytes, cells, count);
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<Entry> entries_;  // two a cylinder, by side
  uint32_t heads_;
};

}  // namespace

bool is_transcopy(Medium& file) {
  uint8_t h[kShapeBytes];
  Header shape;
  return file.read(0, h, sizeof h) && shape_of(h, shape);
}

std::unique_ptr<Medium> open_transcopy(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes];
  Header shape;
  if (!file || !file->read(0, h, sizeof h) || !shape_of(h, shape))
    return fail("it is not a TransCopy image, or its header is cut short");
  // The tables hold two entries a cylinder from cylinder 0, whatever the
  // first cylinder copied: those before it, or stepped past, are empty.
  const size_t cylinders = std::min<size_t>(shape.last + 1, kEntries / 2);
  std::vector<Entry> entries(cylinders * 2);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* o = h + kOffsets + 2 * i;
    entries[i] = {(uint64_t{o[0]} << 8 | o[1]) << 8, get_le16(h + kLengths + 2 * i)};
  }
  return open_cell_disk(
      std::make_unique<TransCopyTracks>(std::move(file), std::move(entries), shape.sides), why);
}

}  // namespace disklore::media
