#include "platform/host/media/mfi.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
#include "platform/host/media/flux_pll.h"
#include "platform/host/media/inflated_block.h"

namespace disklore::media {

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kEntryBytes = 16;
constexpr uint32_t kMaxCylinders = 255;
constexpr uint64_t kMaxTrack = uint64_t{4} << 20;  // inflated, far beyond a real track
constexpr uint64_t kMaxRatio = 1032;               // deflate's honest expansion at most
constexpr double kRevolution = 200'000'000;
constexpr double kLeastCell = 200;  // 1 µs at 1000 kbit/s: no diskette's cell is shorter
constexpr uint32_t kTimeMask = 0x0FFFFFFF;

enum class Form { kNone, kMess, kMame };

Form form_of(const uint8_t* sig) {
  if (std::memcmp(sig, "MAMEFLOPPYIMAGE", 16) == 0) return Form::kMame;
  if (std::memcmp(sig, "MESSFLOPPYIMAGE", 16) == 0) return Form::kMess;
  return Form::kNone;
}

struct Entry {
  uint64_t offset = 0;
  uint32_t packed = 0;
  uint32_t size = 0;
};

// The intervals between the flux transitions of a track's entries.
std::vector<uint32_t> intervals_of(const std::vector<uint8_t>& raw, Form form) {
  const size_t n = raw.size() / 4;
  bool growing = n > 1;
  for (size_t i = 1; i < n && growing; ++i)
    growing = (get_le32(&raw[i * 4]) & kTimeMask) >= (get_le32(&raw[(i - 1) * 4]) & kTimeMask);
  std::vector<uint32_t> out;
  out.reserve(n);
  uint32_t since = 0;  // time since the last transition
  uint32_t last = 0;   // the previous position, for a track of positions
  for (size_t i = 0; i < n; ++i) {
    const uint32_t e = get_le32(&raw[i * 4]);
    const uint32_t type = e >> 28;
    uint32_t time = e & kTimeMask;
    if (growing) {
      const uint32_t at = time;
      time = at - last;
      last = at;
    }
    since += time;  // at most 2^28 each; a track is cut at a revolution long before it wraps
    const bool flux = form == Form::kMame ? type == 0 : type <= 1;
    if (flux) {
      out.push_back(since);
      since = 0;
    }
    if (since > kRevolution) break;
  }
  return out;
}

class MfiTracks : public TrackSource {
 public:
  MfiTracks(std::unique_ptr<Medium> file, Form form, std::vector<Entry> entries, uint32_t cylinders,
            uint32_t heads, uint32_t step)
      : file_(std::move(file)),
        form_(form),
        entries_(std::move(entries)),
        cylinders_(cylinders),
        heads_(heads),
        step_(step) {}

  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }

  bool track(uint32_t cylinder, uint32_t head, std::vector<uint8_t>& cells,
             size_t& count) override {
    if (cylinder >= cylinders_ || head >= heads_) return false;
    const Entry& e = entries_[(size_t{cylinder} * step_) * heads_ + head];
    // Bounded by the file and by what the compressed bytes can honestly
    // expand to, before anything is allocated.
    if (e.size == 0 || e.size % 4 != 0 || e.size > kMaxTrack) return false;
    if (e.offset >= file_->length() || e.packed > file_->length() - e.offset) return false;
    if (uint64_t{e.size} > uint64_t{e.packed} * kMaxRatio + 64) return false;
    if (!block_.load(*file_, e.offset, e.offset, e.packed, e.size)) return false;
    std::vector<uint8_t> raw(e.size);
    if (!block_.copy(0, raw.data(), raw.size())) return false;
    const std::vector<uint32_t> intervals = intervals_of(raw, form_);
    const double cell = nominal_cell(intervals);
    if (cell < kLeastCell) {
      cells.clear();
      count = 0;
      return true;
    }
    flux_to_cells(intervals, cell, kRevolution, cells, count);
    return true;
  }

 private:
  std::unique_ptr<Medium> file_;
  Form form_;
  std::vector<Entry> entries_;
  uint32_t cylinders_;
  uint32_t heads_;
  uint32_t step_;  // track entries a cylinder, a head's each
  InflatedBlock block_{DeflateWrap::kZlibOrRaw, DeflateEnd::kStreamEnd};
};

}  // namespace

bool is_mfi(Medium& file) {
  uint8_t sig[16];
  return file.read(0, sig, sizeof sig) && form_of(sig) != Form::kNone;
}

std::unique_ptr<Medium> open_mfi(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  uint8_t h[kHeaderBytes];
  if (!file || !file->read(0, h, sizeof h) || form_of(h) == Form::kNone)
    return fail("it is not a MAME floppy image");
  const Form form = form_of(h);
  const uint32_t cylinders = get_le32(h + 16) & 0x3FFFFFFF;
  const uint32_t resolution = get_le32(h + 16) >> 30;
  const uint32_t heads = get_le32(h + 20);
  if (cylinders == 0 || cylinders > kMaxCylinders || heads < 1 || heads > 2 || resolution > 2)
    return fail("the MAME floppy image's header names no track or side");
  const uint32_t step = 1u << resolution;
  const uint64_t tracks = uint64_t{cylinders} * step * heads;
  if (tracks * kEntryBytes > file->length() - kHeaderBytes)
    return fail("the MAME floppy image's track table lies past its end");
  std::vector<uint8_t> raw(static_cast<size_t>(tracks * kEntryBytes));
  if (!file->read(kHeaderBytes, raw.data(), raw.size()))
    return fail("the MAME floppy image's track table is unreadable");
  std::vector<Entry> entries(static_cast<size_t>(tracks));
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* p = &raw[i * kEntryBytes];
    entries[i] = {get_le32(p), get_le32(p + 4), get_le32(p + 8)};
  }
  return open_cell_disk(std::make_unique<MfiTracks>(std::move(file), form, std::move(entries),
                                                    cylinders, heads, step),
                        why);
}

}  // namespace disklore::media
