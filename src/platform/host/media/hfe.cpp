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

// Version 3's opcodes, as bytes read first cell first: a byte whose first
// four cells are all set (which no MFM or FM cells of a bit-cell image
// give) is one.
constexpr uint8_t kOpcodeMask = 0xF0;
constexpr uint8_t kNop = 0xF0;
constexpr uint8_t kIndex = 0xF1;
constexpr uint8_t kBitRate = 0xF2;   // and a byte: the rate from here
constexpr uint8_t kSkipBits = 0xF3;  // and a count: the next byte's first cells left out
constexpr uint8_t kRandom = 0xF4;    // a byte of cells that read at random (weak cells)

// Adds the cells of `b` from its cell `from` (the first in its high bit).
void put_cells(std::vector<uint8_t>& cells, size_t& count, uint8_t b, unsigned from) {
  for (unsigned k = from; k < 8; ++k, ++count) {
    if (count % 8 == 0) cells.push_back(0);
    if ((b >> (7 - k)) & 1u)
      cells.back() = static_cast<uint8_t>(cells.back() | 0x80u >> (count % 8));
  }
}

// The cells of one side's bytes of a version 3 track, its opcodes carried
// out: padding, the index and the rate changes give no cells, weak cells
// read as none set.
void v3_cells(const std::vector<uint8_t>& side, std::vector<uint8_t>& cells, size_t& count) {
  cells.clear();
  count = 0;
  for (size_t i = 0; i < side.size(); ++i) {
    const uint8_t b = side[i];
    if ((b & kOpcodeMask) != kOpcodeMask) {
      put_cells(cells, count, b, 0);
    } else if (b == kBitRate) {
      ++i;
    } else if (b == kSkipBits) {
      if (i + 2 >= side.size()) break;
      put_cells(cells, count, side[i + 2], side[i + 1] & 7u);
      i += 2;
    } else if (b == kRandom) {
      put_cells(cells, count, 0, 0);
    } else if (b != kNop && b != kIndex) {
      break;  // no opcode this program knows
    }
  }
}

struct Entry {
  uint64_t offset = 0;  // in bytes
  uint32_t bytes = 0;   // both sides
};

class HfeTracks : public TrackSource {
 public:
  HfeTracks(std::unique_ptr<Medium> file, std::vector<Entry> entries, uint32_t heads, bool v3)
      : file_(std::move(file)), entries_(std::move(entries)), heads_(heads), v3_(v3) {}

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
    if (v3_) {
      const std::vector<uint8_t> side(std::move(cells));
      v3_cells(side, cells, count);
    }
    return true;
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<Entry> entries_;
  uint32_t heads_;
  bool v3_;
};

bool signed_as(const uint8_t* sig, bool& v3) {
  v3 = std::memcmp(sig, "HXCHFEV3", 8) == 0;
  return v3 || std::memcmp(sig, "HXCPICFE", 8) == 0;
}

}  // namespace

bool is_hfe(Medium& file) {
  uint8_t sig[8];
  bool v3 = false;
  return file.read(0, sig, sizeof sig) && signed_as(sig, v3);
}

std::unique_ptr<Medium> open_hfe(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes];
  bool v3 = false;
  if (!file || !file->read(0, h, sizeof h) || !signed_as(h, v3))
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
  return open_cell_disk(std::make_unique<HfeTracks>(std::move(file), std::move(entries), sides, v3),
                        why);
}

}  // namespace disklore::media
