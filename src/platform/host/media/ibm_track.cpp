#include "platform/host/media/ibm_track.h"

#include <utility>

namespace disklore::media {

namespace {

constexpr uint16_t kSyncCells = 0x4489;  // A1h with a clock cell left out
constexpr uint8_t kSyncByte = 0xA1;
constexpr uint8_t kIdMark = 0xFE;
constexpr uint8_t kDataMark = 0xFB;
constexpr uint8_t kDeletedMark = 0xF8;
constexpr uint8_t kLastSizeCode = 6;
constexpr size_t kCellsPerByte = 16;
constexpr size_t kIdBytes = 6;  // cylinder, head, ID, size code, CRC
// How far after its ID field a data field's mark may lie: the gap between
// them, its sync bytes and more, in bytes.
constexpr size_t kMostGap = 64;
constexpr int kMostSyncBytes = 16;
// How many times over its length a track's cells are read for data fields
// whose CRC fails (whose cells are read again for marks): past that, a
// track made of nothing but such fields decodes no further.
constexpr size_t kMostRereads = 4;

// The CRC-16 (CCITT: x^16 + x^12 + x^5 + 1, from FFFFh) of the sync bytes
// so far; adding a field and its own CRC gives 0 when they agree.
class Crc {
 public:
  Crc() {
    for (int i = 0; i < 3; ++i) add(kSyncByte);
  }
  void add(uint8_t b) {
    crc_ ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i)
      crc_ = static_cast<uint16_t>((crc_ & 0x8000) ? (crc_ << 1) ^ 0x1021 : crc_ << 1);
  }
  uint16_t value() const { return crc_; }

 private:
  uint16_t crc_ = 0xFFFF;
};

// The track's cells, read around its end into its start.
class Cells {
 public:
  Cells(const uint8_t* cells, size_t count) : cells_(cells), count_(count) {}

  size_t count() const { return count_; }
  unsigned at(size_t i) const {
    i %= count_;
    return (cells_[i >> 3] >> (7 - (i & 7))) & 1u;
  }
  // The 16 cells from `pos`, the first in the high bit.
  uint16_t word(size_t pos) const {
    unsigned w = 0;
    for (size_t k = 0; k < kCellsPerByte; ++k) w = (w << 1) | at(pos + k);
    return static_cast<uint16_t>(w);
  }
  // The byte whose cells start at `pos`: its data cells, each the second
  // of a pair.
  uint8_t byte(size_t pos) const {
    unsigned b = 0;
    for (size_t k = 0; k < 8; ++k) b = (b << 1) | at(pos + 2 * k + 1);
    return static_cast<uint8_t>(b);
  }

 private:
  const uint8_t* cells_;
  size_t count_;
};

struct PendingId {
  TrackSector sector;
  size_t end = 0;  // the cell just past its CRC
};

// The ID field whose cells start at `pos` (just past its mark), if its CRC
// holds.
bool read_id(const Cells& c, size_t pos, PendingId& id) {
  Crc crc;
  crc.add(kIdMark);
  uint8_t b[kIdBytes];
  for (size_t i = 0; i < kIdBytes; ++i) {
    b[i] = c.byte(pos + i * kCellsPerByte);
    crc.add(b[i]);
  }
  if (crc.value() != 0) return false;
  id.sector = TrackSector{b[0], b[1], b[2], b[3], false, false, {}};
  id.end = pos + kIdBytes * kCellsPerByte;
  return true;
}

// The data field of `s` whose cells start at `pos` (just past its mark
// `mark`); its length in cells, or 0 when it cannot fit the track.
size_t read_data(const Cells& c, size_t pos, uint8_t mark, TrackSector& s) {
  const size_t bytes = size_t{128} << s.size_code;
  const size_t cells = (bytes + 2) * kCellsPerByte;
  if (cells > c.count()) return 0;
  s.deleted = mark == kDeletedMark;
  s.data.resize(bytes);
  Crc crc;
  crc.add(mark);
  for (size_t i = 0; i < bytes; ++i) {
    s.data[i] = c.byte(pos + i * kCellsPerByte);
    crc.add(s.data[i]);
  }
  for (size_t i = bytes; i < bytes + 2; ++i) crc.add(c.byte(pos + i * kCellsPerByte));
  s.good = crc.value() == 0;
  if (!s.good) s.data.clear();
  return cells;
}

}  // namespace

std::vector<TrackSector> decode_mfm_track(const uint8_t* cells, size_t count) {
  std::vector<TrackSector> out;
  if (count < kCellsPerByte) return out;
  const Cells c(cells, count);
  PendingId pending;
  bool have_id = false;
  unsigned shift = 0;
  size_t budget = kMostRereads * count;
  for (size_t i = 0; i < count; ++i) {
    shift = ((shift << 1) | c.at(i)) & 0xFFFF;
    if (shift != kSyncCells) continue;
    size_t pos = i + 1;  // the cells after the sync bytes
    for (int n = 0; n < kMostSyncBytes && c.word(pos) == kSyncCells; ++n) pos += kCellsPerByte;
    const uint8_t mark = c.byte(pos);
    pos += kCellsPerByte;
    if (mark == kIdMark) {
      PendingId id;
      if (read_id(c, pos, id)) {
        pending = std::move(id);
        have_id = true;
        i = pos + kIdBytes * kCellsPerByte - 1;
        shift = 0;
      }
    } else if ((mark == kDataMark || mark == kDeletedMark) && have_id &&
               pos - pending.end <= kMostGap * kCellsPerByte) {
      have_id = false;
      if (pending.sector.size_code > kLastSizeCode) continue;
      TrackSector s = std::move(pending.sector);
      const size_t cells_read = read_data(c, pos, mark, s);
      if (cells_read == 0) continue;
      if (!s.good && cells_read > budget) break;
      if (!s.good) budget -= cells_read;
      if (s.good) {
        i = pos + cells_read - 1;  // the data's cells hold no marks
        shift = 0;
      }
      out.push_back(std::move(s));
    }
  }
  return out;
}

}  // namespace disklore::media
