#include "platform/host/media/hfe.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"

namespace disklore::media {

namespace {

constexpr size_t kHeaderBytes = 20;
constexpr uint64_t kBlock = 512;
constexpr size_t kHalf = 256;  // of a block: one side's bytes
constexpr size_t kEntryBytes = 4;

// Reverses a byte's bits: the image keeps each byte's first cell in its
// low bit.
uint8_t reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct Entry {
  uint64_t offset = 0;  // in bytes
  uint32_t bytes = 0;   // both sides
};

class HfeTracks : public TrackSource {
 public:
  HfeTracks(std::unique_ptr<Medium> file, std::vector<Entry> entries, uint32_t heads)
      : file_(std::move(file)), entries_(std::move(entries)), heads_(heads) {}

  uint32_t cylinders() const override { return static_cast<uint32_t>(entries_.size()); }
  uint32_t heads() const override { return heads_; }

  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    if (cylinder >= entries_.size() || head >= heads_) return false;
    const Entry& e = entries_[cylinder];
    // The blocks that hold the track, both sides: checked against the
    // file's length before anything is allocated.
    const uint64_t blocks = (uint64_t{e.bytes} + kBlock - 1) / kBlock;
    if (e.offset > file_->length() || blocks * kBlock > file_->length() - e.offset) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(blocks * kBlock));
    if (!file_->read(e.offset, raw.data(), raw.size())) return false;
    const size_t side_bytes = e.bytes / 2;
    cells.resize(side_bytes);
    for (size_t k = 0; k < side_bytes; ++k)
      cells[k] = reversed(raw[(k / kHalf) * kBlock + head * kHalf + k % kHalf]);
    count = side_bytes * 8;
    return true;
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<Entry> entries_;
  uint32_t heads_;
};

}  // namespace

bool is_hfe(Medium& file) {
  char sig[8];
  return file.read(0, sig, sizeof sig) && std::memcmp(sig, "HXCPICFE", 8) == 0;
}

std::unique_ptr<Medium> open_hfe(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes];
  if (!file || !file->read(0, h, sizeof h) || std::memcmp(h, "HXCPICFE", 8) != 0)
    return fail("it is not an HxC floppy emulator image");
  const uint32_t tracks = h[9];
  const uint32_t sides = h[10];
  if (tracks == 0 || sides < 1 || sides > 2)
    return fail("the HxC image's header names no track or side");
  const uint64_t list = uint64_t{get_le16(h + 18)} * kBlock;
  if (list > file->length() || uint64_t{tracks} * kEntryBytes > file->length() - list)
    return fail("the HxC image's track list lies past its end");
  std::vector<uint8_t> raw(size_t{tracks} * kEntryBytes);
  if (!file->read(list, raw.data(), raw.size()))
    return fail("the HxC image's track list is unreadable");
  std::vector<Entry> entries(tracks);
  for (size_t i = 0; i < tracks; ++i)
    entries[i] = {uint64_t{get_le16(&raw[i * kEntryBytes])} * kBlock,
                  get_le16(&raw[i * kEntryBytes + 2])};
  return open_cell_disk(std::make_unique<HfeTracks>(std::move(file), std::move(entries), sides),
                        why);
}

}  // namespace disklore::media
