#include "platform/host/media/ibm_track.h"

#include <utility>

namespace disklore::media {

namespace {

constexpr uint16_t kSyncCells = 0x4489;  // A1h with a clock cell left out
// FM's marks with the clock C7h: FEh, FBh and F8h with three clock cells
// left out.
constexpr uint16_t kFmIdCells = 0xF57E;
constexpr uint16_t kFmDataCells = 0xF56F;
constexpr uint16_t kFmDeletedCells = 0xF56A;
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

enum class Encoding { kMfm, kFm };

// The CRC-16 (CCITT: x^16 + x^12 + x^5 + 1, from FFFFh) of the sync bytes
// so far (MFM's three A1h; FM has none); adding a field and its own CRC
// gives 0 when they agree.
class Crc {
 public:
  explicit Crc(Encoding e) {
    if (e == Encoding::kMfm)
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
    if (i >= count_) i %= count_;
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
bool read_id(const Cells& c, size_t pos, Encoding e, PendingId& id) {
  Crc crc(e);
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
size_t read_data(const Cells& c, size_t pos, uint8_t mark, Encoding e, TrackSector& s) {
  const size_t bytes = size_t{128} << s.size_code;
  const size_t cells = (bytes + 2) * kCellsPerByte;
  if (cells > c.count()) return 0;
  s.deleted = mark == kDeletedMark;
  s.data.resize(bytes);
  Crc crc(e);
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

// The mark whose cells end at `i` (the last in `shift`), and where the
// cells after it begin; 0 for none. MFM's marks follow their sync bytes,
// FM's are known by their own missing clock cells.
uint8_t mark_at(const Cells& c, size_t i, unsigned shift, Encoding e, size_t& pos) {
  pos = i + 1;
  if (e == Encoding::kFm) {
    if (shift == kFmIdCells) return kIdMark;
    if (shift == kFmDataCells) return kDataMark;
    if (shift == kFmDeletedCells) return kDeletedMark;
    return 0;
  }
  if (shift != kSyncCells) return 0;
  for (int n = 0; n < kMostSyncBytes && c.word(pos) == kSyncCells; ++n) pos += kCellsPerByte;
  const uint8_t mark = c.byte(pos);
  pos += kCellsPerByte;
  return mark;
}

std::vector<TrackSector> decode_track(const uint8_t* cells, size_t count, Encoding e) {
  std::vector<TrackSector> out;
  if (count < kCellsPerByte) return out;
  const Cells c(cells, count);
  PendingId pending;
  bool have_id = false;
  unsigned shift = 0;
  size_t budget = kMostRereads * count;
  for (size_t i = 0; i < count; ++i) {
    shift = ((shift << 1) | ((cells[i >> 3] >> (7 - (i & 7))) & 1u)) & 0xFFFF;
    // Most cells end no mark: MFM's sync cells, or FM's marks (all F5h in
    // their first eight cells).
    if (e == Encoding::kMfm ? shift != kSyncCells : (shift >> 8) != 0xF5) continue;
    size_t pos = 0;
    const uint8_t mark = mark_at(c, i, shift, e, pos);
    if (mark == kIdMark) {
      PendingId id;
      if (read_id(c, pos, e, id)) {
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
      const size_t cells_read = read_data(c, pos, mark, e, s);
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

// The cells of a track kept at twice its cell rate (each cell two, its
// transition in one of them) at their own rate: each pair one cell, set
// when either is.
std::vector<uint8_t> halved(const uint8_t* cells, size_t count, size_t& half) {
  half = count / 2;
  std::vector<uint8_t> out((half + 7) / 8);
  const Cells c(cells, count);
  for (size_t k = 0; k < half; ++k)
    if (c.at(2 * k) | c.at(2 * k + 1))
      out[k >> 3] = static_cast<uint8_t>(out[k >> 3] | 0x80u >> (k & 7));
  return out;
}

}  // namespace

std::vector<TrackSector> decode_mfm_track(const uint8_t* cells, size_t count) {
  return decode_track(cells, count, Encoding::kMfm);
}

std::vector<TrackSector> decode_fm_track(const uint8_t* cells, size_t count) {
  return decode_track(cells, count, Encoding::kFm);
}

std::vector<TrackSector> decode_ibm_track(const uint8_t* cells, size_t count) {
  std::vector<TrackSector> out = decode_mfm_track(cells, count);
  if (!out.empty()) return out;
  out = decode_fm_track(cells, count);
  if (!out.empty()) return out;
  size_t half = 0;
  const std::vector<uint8_t> h = halved(cells, count, half);
  return decode_fm_track(h.data(), half);
}

}  // namespace disklore::media
