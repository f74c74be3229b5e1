#include "platform/host/media/psi.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/cell_disk.h"
#include "platform/host/media/pce_chunks.h"

namespace disklore::media {

namespace {

constexpr uint32_t kMostCylinders = 256;                    // more than any diskette drive steps to
constexpr size_t kMostSectors = size_t{2} * 256 * 2 * 255;  // twice what a PC addresses
constexpr uint32_t kSectHeaderBytes = 8;
constexpr uint64_t kReadWhole = uint64_t{8} << 20;  // larger than any diskette's sectors and IDs
constexpr unsigned kFilled = 0x01;

struct Recorded {
  uint8_t id = 0;
  uint8_t size_code = 0;
  bool filled = false;
  uint8_t fill = 0;
  bool has_data = false;
  PceChunk data;  // its "DATA" chunk
};

// 128 << code bytes: the code of `bytes`, or -1 when it is none of them.
int size_code_of(uint32_t bytes) {
  for (int code = 0; code <= 6; ++code)
    if (bytes == (128u << code)) return code;
  return -1;
}

class PsiTracks : public SectorSource {
 public:
  PsiTracks(std::unique_ptr<Medium> file, std::vector<std::vector<Recorded>> tracks,
            uint32_t cylinders, uint32_t heads)
      : file_(std::move(file)), tracks_(std::move(tracks)), cylinders_(cylinders), heads_(heads) {}

  uint32_t cylinders() const override { return cylinders_; }
  uint32_t heads() const override { return heads_; }

  std::vector<TrackSector> sectors(uint32_t cylinder, uint32_t head) override {
    std::vector<TrackSector> out;
    if (cylinder >= cylinders_ || head >= heads_) return out;
    for (const Recorded& r : tracks_[size_t{cylinder} * 2 + head]) {
      TrackSector s;
      s.cylinder = static_cast<uint8_t>(cylinder);
      s.head = static_cast<uint8_t>(head);
      s.id = r.id;
      s.size_code = r.size_code;
      const size_t bytes = size_t{128} << r.size_code;
      if (r.has_data) {
        s.good = read_pce_chunk(*file_, r.data, 8192, s.data) && s.data.size() == bytes;
      } else if (r.filled) {
        s.data.assign(bytes, r.fill);
        s.good = true;
      }
      if (!s.good) s.data.clear();
      out.push_back(std::move(s));
    }
    return out;
  }

 private:
  std::unique_ptr<Medium> file_;
  std::vector<std::vector<Recorded>> tracks_;  // by cylinder and head, two heads a cylinder
  uint32_t cylinders_;
  uint32_t heads_;
};

}  // namespace

bool is_psi(Medium& file) {
  uint64_t pos = 0;
  PceChunk c;
  return next_pce_chunk(file, pos, c) && c.is("PSI ") && pce_chunk_holds(file, c, 64);
}

std::unique_ptr<Medium> open_psi(std::unique_ptr<Medium> file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  if (!file || !is_psi(*file)) return fail("it is not a PCE sector image");
  // Its chunks are small and many: read in one go rather than one read each.
  if (file->length() <= kReadWhole) {
    std::string bytes(static_cast<size_t>(file->length()), '\0');
    if (!file->read(0, bytes.data(), bytes.size()))
      return fail("the PCE sector image is unreadable");
    file = make_memory_medium(std::move(bytes));
  }
  std::vector<std::vector<Recorded>> tracks(size_t{kMostCylinders} * 2);
  uint32_t cylinders = 0;
  uint32_t heads = 0;
  size_t count = 0;
  Recorded* current = nullptr;
  uint64_t pos = 0;
  PceChunk c;
  // Every chunk lies whole inside the file, so the walk ends within its length.
  while (count < kMostSectors && next_pce_chunk(*file, pos, c) && !c.is("END ")) {
    if (c.is("SECT")) {
      current = nullptr;
      std::vector<uint8_t> h;
      if (!read_pce_chunk(*file, c, 64, h) || h.size() < kSectHeaderBytes) continue;
      const uint32_t cylinder = uint32_t{h[0]} << 8 | h[1];
      const uint32_t head = h[2];
      const int code = size_code_of(uint32_t{h[4]} << 8 | h[5]);
      if (cylinder >= kMostCylinders || head >= 2 || code < 0) continue;
      std::vector<Recorded>& track = tracks[size_t{cylinder} * 2 + head];
      track.push_back({h[3], static_cast<uint8_t>(code), (h[6] & kFilled) != 0, h[7], false, {}});
      current = &track.back();
      ++count;
      cylinders = std::max(cylinders, cylinder + 1);
      heads = std::max(heads, head + 1);
    } else if (c.is("DATA") && current) {
      current->data = c;
      current->has_data = true;
      current = nullptr;
    }
  }
  if (cylinders == 0) return fail("the PCE sector image holds no sector");
  return open_sector_disk(
      std::make_unique<PsiTracks>(std::move(file), std::move(tracks), cylinders, heads), why);
}

}  // namespace disklore::media
