#include "platform/host/media/td0_tracks.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/byte_order.h"
#include "platform/host/media/td0_crc.h"

namespace disklore::media::td0 {

namespace {

// The decoded stream of an advanced-compression image holds a diskette's
// data and its headers; a stream running on past this is not a diskette.
constexpr uint64_t kLongestStream = 24ull << 20;
// Every sector a PC drive can address, twice over: more sector headers than
// this are no diskette's (and would only cost memory).
constexpr size_t kMostSectors = size_t{2} * 256 * 2 * 255;

constexpr uint8_t kEndMark = 0xFF;
constexpr uint8_t kNoDataFlags = 0x10 | 0x20;
constexpr uint8_t kNoDataSize = 0x80;
constexpr uint8_t kCrcError = 0x02;

// A sector's data as its data block packs it: `size` bytes into `out`, or
// only counted when `out` is none.
class Unpacker {
 public:
  Unpacker(uint8_t* out, uint32_t size) : out_(out), size_(size) {}

  // Whether the block `p` of `n` bytes holds the sector's bytes in full.
  bool unpack(const uint8_t* p, size_t n) {
    return n >= 1 && run(p[0], p + 1, n - 1) && made_ == size_;
  }

 private:
  size_t room() const { return size_ - made_; }
  // Appends `n` bytes of `p`, as many as there is room for.
  void append(const uint8_t* p, size_t n) {
    const size_t step = std::min(n, room());
    if (out_) std::memcpy(out_ + made_, p, step);
    made_ += step;
  }
  // Appends `n` bytes of `p` `times` times, held to the room left.
  void repeat(const uint8_t* p, size_t n, uint32_t times) {
    if (!out_) {  // only counted
      made_ += static_cast<size_t>(std::min<uint64_t>(uint64_t{n} * times, room()));
      return;
    }
    for (uint32_t i = 0; i < times && room() > 0; ++i) append(p, n);
  }

  bool run(uint8_t encoding, const uint8_t* p, size_t n) {
    switch (encoding) {
      case 0:
        append(p, n);
        return true;
      case 1:
        for (; n >= 4 && room() > 0; p += 4, n -= 4) repeat(p + 2, 2, get_le16(p));
        return true;
      case 2:
        while (n >= 2 && room() > 0) {
          const size_t type = p[0];
          const size_t m = p[1];
          p += 2;
          n -= 2;
          const size_t bytes = type == 0 ? m : 2 * type;
          if (n < bytes) return false;
          if (type == 0)
            append(p, bytes);
          else
            repeat(p, bytes, static_cast<uint32_t>(m));
          p += bytes;
          n -= bytes;
        }
        return true;
      default:
        return false;  // an encoding no image is known to use
    }
  }

  uint8_t* out_;
  size_t size_;
  size_t made_ = 0;
};

enum class SectorEnd { kRead, kCut };

SectorEnd read_sector(Input& in, uint8_t cylinder, uint8_t head, Tracks* tracks, uint8_t* block) {
  uint8_t h[6];
  if (!in.get(h, sizeof h)) return SectorEnd::kCut;
  Sector s;
  s.cylinder = cylinder;
  s.head = head;
  s.id_cylinder = h[0];
  s.id_head = h[1];
  s.number = h[2];
  s.size_code = h[3];
  s.flags = h[4];
  if ((h[4] & kNoDataFlags) == 0 && (h[3] & kNoDataSize) == 0) {
    uint8_t length[2];
    if (!in.get(length, sizeof length)) return SectorEnd::kCut;
    s.block = in.position();
    s.block_bytes = get_le16(length);
    if (!in.get(block, s.block_bytes)) return SectorEnd::kCut;
    if (s.size_code <= kLargestSizeCode) {
      Unpacker measure(nullptr, sector_bytes(s.size_code));
      s.readable = measure.unpack(block, s.block_bytes) && (s.flags & kCrcError) == 0;
      if (s.readable) tracks->data_bytes += sector_bytes(s.size_code);
    }
  }
  tracks->sectors.push_back(s);
  return SectorEnd::kRead;
}

}  // namespace

Input::Input(Medium& file, uint64_t offset, bool compressed)
    : file_(file), at_(offset), position_(compressed ? 0 : offset) {
  if (compressed) decoder_ = std::make_unique<LzhufDecoder>(file, offset, kLongestStream);
}

std::unique_ptr<Medium> Input::take_decoded() {
  if (!decoder_) return nullptr;
  return make_memory_medium(std::move(decoded_));
}

bool Input::get(uint8_t* out, size_t n) {
  if (decoder_) {
    const size_t got = decoder_->read(out, n);
    decoded_.append(reinterpret_cast<const char*>(out), got);
    position_ += got;
    return got == n;
  }
  position_ += n;  // what follows a failure is never asked for
  while (n > 0) {
    if (taken_ == buffer_.size() && !refill()) {
      // A piece that cannot be read whole (the image's end, or a stretch
      // of the medium under it that cannot be read): the bytes asked for
      // alone, as they are.
      if (!file_.read(at_, out, n)) return false;
      at_ += n;
      return true;
    }
    const size_t step = std::min(n, buffer_.size() - taken_);
    std::copy_n(buffer_.data() + taken_, step, out);
    taken_ += step;
    out += step;
    n -= step;
  }
  return true;
}

bool Input::refill() {
  constexpr uint64_t kPiece = 64 << 10;
  const uint64_t total = file_.length();
  if (at_ >= total) return false;
  buffer_.resize(static_cast<size_t>(std::min(kPiece, total - at_)));
  if (!file_.read(at_, buffer_.data(), buffer_.size())) {
    buffer_.clear();
    taken_ = 0;
    return false;
  }
  at_ += buffer_.size();
  taken_ = 0;
  return true;
}

bool Input::skip(size_t n) {
  uint8_t scrap[512];
  while (n > 0) {
    const size_t step = std::min(n, sizeof scrap);
    if (!get(scrap, step)) return false;
    n -= step;
  }
  return true;
}

TracksEnd read_tracks(Input& in, Tracks* tracks, uint64_t limit) {
  // Room for the longest data block its 16-bit length can give.
  const auto block = std::make_unique_for_overwrite<uint8_t[]>(0x10000);
  for (;;) {
    uint8_t h[4];
    if (!in.get(h, 1)) return TracksEnd::kCut;
    if (h[0] == kEndMark) return TracksEnd::kEndMark;
    // A track header whose CRC fails means the image is damaged from here
    // (or a length before it lied): nothing after it can be trusted.
    if (!in.get(h + 1, 3) || (crc16(h, 3) & 0xFF) != h[3]) return TracksEnd::kCut;
    const auto head = static_cast<uint8_t>(h[2] & 0x7F);
    if (head <= 1) {  // no PC drive has a third head
      tracks->cylinders = std::max<uint32_t>(tracks->cylinders, h[1] + 1u);
      tracks->heads = std::max<uint32_t>(tracks->heads, head + 1u);
    }
    for (int i = 0; i < h[0]; ++i) {
      if (tracks->sectors.size() >= kMostSectors) return TracksEnd::kCut;
      if (read_sector(in, h[1], head, tracks, block.get()) == SectorEnd::kCut)
        return TracksEnd::kCut;
      if (tracks->data_bytes > limit) return TracksEnd::kTooLarge;
    }
  }
}

bool unpack_sector(const uint8_t* block, size_t n, uint8_t* out, uint32_t size) {
  Unpacker unpacker(out, size);
  return unpacker.unpack(block, n);
}

}  // namespace disklore::media::td0
