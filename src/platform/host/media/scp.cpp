#include "platform/host/media/scp.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
#include "platform/host/media/flux_track.h"

namespace disklore::media {

namespace {

constexpr size_t kHeaderBytes = 16;
constexpr size_t kTableEntries = 168;
constexpr size_t kTrackHeader = 4;
constexpr size_t kRevolutionBytes = 12;
// Flux bytes of one track read at most, all revolutions together: some
// forty revolutions of a high-density track.
constexpr uint64_t kMostTrackBytes = uint64_t{8} << 20;
constexpr double kTickNs = 25;
constexpr double kLeastCellNs = 250;  // shorter than any diskette's cell
constexpr uint32_t kOverflow = 0x10000;

uint32_t be16(const uint8_t* p) {
  return uint32_t{p[0]} << 8 | p[1];
}

class ScpTracks : public SectorSource {
 public:
  ScpTracks(std::unique_ptr<Medium> file, std::vector<uint32_t> offsets, uint32_t revolutions,
            bool consecutive, double least_cell)
      : file_(std::move(file)),
        offsets_(std::move(offsets)),
        revolutions_(revolutions),
        consecutive_(consecutive),
        least_cell_(least_cell) {
    for (size_t i = 0; i < offsets_.size(); ++i) {
      if (offsets_[i] == 0) continue;
      cylinders_ = std::max(cylinders_, static_cast<uint32_t>(consecutive_ ? i + 1 : i / 2 + 1));
      if (!consecutive_ && i % 2 == 1) heads_ = 2;
    }
  }

  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }
  void expect(uint32_t sectors) override { expected_ = sectors; }

  std::vector<TrackSector> sectors(uint32_t cylinder, uint32_t head) override {
    if (cylinder >= cylinders_ || head >= heads_) return {};
    const size_t slot = consecutive_ ? cylinder : size_t{cylinder} * 2 + head;
    if (slot >= offsets_.size() || offsets_[slot] == 0) return {};
    return decode_flux(intervals(offsets_[slot]), least_cell_, static_cast<int>(revolutions_),
                       expected_);
  }

 private:
  // The flux times of every revolution of the track whose header lies at
  // `at`, one run; revolutions that lie past the end are left out.
  std::vector<uint32_t> intervals(uint64_t at) const {
    const uint64_t length = file_->length();
    const uint64_t table = kTrackHeader + uint64_t{revolutions_} * kRevolutionBytes;
    std::vector<uint8_t> h(static_cast<size_t>(table));
    if (at > length || table > length - at || !file_->read(at, h.data(), h.size()) ||
        std::memcmp(h.data(), "TRK", 3) != 0)
      return {};
    std::vector<uint32_t> out;
    uint64_t budget = kMostTrackBytes;
    std::vector<uint8_t> raw;
    for (uint32_t r = 0; r < revolutions_; ++r) {
      const uint8_t* e = &h[kTrackHeader + r * kRevolutionBytes];
      const uint64_t bytes = uint64_t{get_le32(e + 4)} * 2;
      const uint64_t from = at + get_le32(e + 8);
      if (bytes > budget || from > length || bytes > length - from) continue;
      budget -= bytes;
      raw.resize(static_cast<size_t>(bytes));
      if (!file_->read(from, raw.data(), raw.size())) continue;
      uint32_t carry = 0;
      for (size_t k = 0; k + 1 < raw.size(); k += 2) {
        const uint32_t t = be16(&raw[k]);
        if (t == 0) {
          carry = std::min<uint32_t>(carry + kOverflow, 0xFFFF0000u);
          continue;
        }
        out.push_back(carry + t);
        carry = 0;
      }
    }
    return out;
  }

  std::unique_ptr<Medium> file_;
  std::vector<uint32_t> offsets_;
  uint32_t revolutions_;
  bool consecutive_;  // one side only, its tracks numbered one after another
  double least_cell_;
  uint32_t cylinders_ = 0;
  uint32_t heads_ = 1;
  uint32_t expected_ = 0;
};

}  // namespace

bool is_scp(Medium& file) {
  uint8_t h[kHeaderBytes];
  return file.read(0, h, sizeof h) && std::memcmp(h, "SCP", 3) == 0 && (h[9] == 0 || h[9] == 16);
}

std::unique_ptr<Medium> open_scp(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes + kTableEntries * 4];
  if (!file || !file->read(0, h, kHeaderBytes) || !is_scp(*file))
    return fail("it is not a SuperCard Pro image");
  const uint32_t revolutions = h[5];
  if (revolutions == 0) return fail("the SuperCard Pro image keeps no revolution of its tracks");
  // A table cut short by the file's end holds the tracks before it.
  const size_t table =
      static_cast<size_t>(std::min<uint64_t>(file->length() - kHeaderBytes, kTableEntries * 4));
  std::memset(h + kHeaderBytes, 0, kTableEntries * 4);
  if (!file->read(kHeaderBytes, h + kHeaderBytes, table))
    return fail("the SuperCard Pro image's track table is unreadable");
  std::vector<uint32_t> offsets(kTableEntries);
  bool odd = false;
  for (size_t i = 0; i < kTableEntries; ++i) {
    offsets[i] = get_le32(h + kHeaderBytes + i * 4);
    odd = odd || (offsets[i] != 0 && i % 2 == 1);
  }
  // One side kept, and its tracks one after another rather than at every
  // other entry.
  const bool consecutive = h[10] != 0 && odd;
  const double least_cell = kLeastCellNs / (kTickNs * (h[11] + 1));
  return open_sector_disk(std::make_unique<ScpTracks>(std::move(file), std::move(offsets),
                                                      revolutions, consecutive, least_cell),
                          why);
}

}  // namespace disklore::media
