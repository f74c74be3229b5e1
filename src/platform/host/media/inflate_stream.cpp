#include "platform/host/media/inflate_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/media/spill_buffer.h"

namespace disklore::media {

namespace {

constexpr size_t kInputChunk = 1u << 20;
constexpr size_t kOutputChunk = 128u << 10;
// The first bytes of a stream need little of it: its input is read in
// smaller pieces.
constexpr size_t kHeadInputChunk = 64u << 10;
constexpr size_t kFirstHeadPiece = 1u << 10;

// The compressed bytes, read from the medium a chunk at a time into the
// stream's input.
class Input {
 public:
  Input(Medium& in, uint64_t offset, uint64_t length, z_stream& z)
      : in_(in),
        offset_(offset),
        length_(length),
        z_(z),
        buffer_(static_cast<size_t>(std::clamp<uint64_t>(length, 2, kInputChunk))) {}

  // Tops the stream's input up, keeping what it has not used yet; false
  // when the medium cannot be read.
  bool refill() {
    const size_t kept = z_.avail_in;
    if (kept > 0) std::memmove(buffer_.data(), z_.next_in, kept);
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer_.size() - kept, left()));
    if (n > 0 && !in_.read(offset_ + read_, buffer_.data() + kept, n)) return false;
    read_ += n;
    z_.next_in = buffer_.data();
    z_.avail_in = static_cast<uInt>(kept + n);
    return true;
  }

  uint64_t left() const { return length_ - read_; }

  // Whether another gzip member follows: its first two bytes are the
  // signature. Anything else after a member (padding, junk) ends the data,
  // as for `gzip -dc`.
  bool member_follows() {
    if (z_.avail_in < 2 && left() > 0 && !refill()) return false;
    return z_.avail_in >= 2 && z_.next_in[0] == 0x1F && z_.next_in[1] == 0x8B;
  }

 private:
  Medium& in_;
  uint64_t offset_;
  uint64_t length_;
  z_stream& z_;
  std::vector<uint8_t> buffer_;
  uint64_t read_ = 0;
};

uint64_t saturating_product(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Runs the stream to its end (or its damage, or a bound) into `out`.
InflateEnd run(z_stream& z, Input& input, Wrapper wrapper, uint64_t length,
               const InflateLimits& limits, SpillBuffer& out, uint32_t* crc) {
  const uint64_t densest = saturating_product(length, limits.max_ratio);
  std::vector<uint8_t> chunk(kOutputChunk);
  for (;;) {
    if (z.avail_in == 0 && input.left() > 0 && !input.refill()) return InflateEnd::kDamaged;
    const size_t room = chunk.size();
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = room - z.avail_out;
    if (produced > 0) {
      if (out.size() + produced > limits.max_output) return InflateEnd::kTooLarge;
      if (out.size() + produced > densest) return InflateEnd::kTooDense;
      if (!out.append(chunk.data(), produced)) return InflateEnd::kNoRoom;
      if (wrapper == Wrapper::kRaw)
        *crc = static_cast<uint32_t>(crc32(*crc, chunk.data(), static_cast<uInt>(produced)));
    }
    if (rc == Z_STREAM_END) {
      // zlib has checked the member's CRC-32 and its length (mod 2^32)
      // against the gzip trailer.
      if (wrapper == Wrapper::kRaw || !input.member_follows()) return InflateEnd::kComplete;
      if (inflateReset(&z) != Z_OK) return InflateEnd::kDamaged;
      continue;
    }
    if (rc == Z_MEM_ERROR) return InflateEnd::kNoRoom;
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && input.left() == 0) return InflateEnd::kDamaged;
    if (rc != Z_OK && rc != Z_BUF_ERROR) return InflateEnd::kDamaged;
  }
}

}  // namespace

Inflated inflate_medium(Medium& in, uint64_t offset, uint64_t length, Wrapper wrapper,
                        const InflateLimits& limits, uint64_t expected) {
  // A stream said to run past the end of the medium is cut there.
  offset = std::min(offset, in.length());
  length = std::min(length, in.length() - offset);
  Inflated result;
  z_stream z{};
  if (inflateInit2(&z, wrapper == Wrapper::kGzip ? 15 + 16 : -15) != Z_OK) {
    result.end = InflateEnd::kNoRoom;
    return result;
  }
  Input input(in, offset, length, z);
  SpillBuffer out(limits.memory_max, limits.min_free);
  // No more than honest data can expand to, so that a lying header cannot
  // claim memory the stream would never fill.
  out.expect(std::min({expected, saturating_product(length, limits.max_ratio), limits.max_output}));
  uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  result.end = run(z, input, wrapper, length, limits, out, &crc);
  inflateEnd(&z);
  if (result.end == InflateEnd::kComplete && out.size() == 0) result.end = InflateEnd::kEmpty;
  if (result.end == InflateEnd::kComplete || result.end == InflateEnd::kDamaged) {
    result.crc = crc;
    result.image = out.take();
  }
  return result;
}

std::optional<std::string> inflate_first(Medium& in, uint64_t offset, uint64_t length,
                                         uint64_t most) {
  offset = std::min(offset, in.length());
  length = std::min(length, in.length() - offset);
  // No more than honest data can expand to is asked of the stream (and
  // one byte more, which only a lying stream makes).
  const uint64_t honest = saturating_product(length, InflateLimits{}.max_ratio);
  const uint64_t cap = std::min(most, honest == UINT64_MAX ? honest : honest + 1);
  std::string out;
  if (cap == 0) return out;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  // The output has room for the bytes wanted and no more: zlib stops
  // there (room beyond would let it decode more on its fast path, which
  // costs more than the slow path's few bytes). The input is read in
  // pieces that grow from a small one: the first bytes of a stream need
  // little of it.
  out.resize(static_cast<size_t>(std::min<uint64_t>(cap, kOutputChunk)));
  std::unique_ptr<uint8_t[]> piece;
  size_t piece_size = 0, next_piece = kFirstHeadPiece;
  uint64_t read = 0, made = 0;
  bool damaged = false;
  while (made < cap) {
    if (z.avail_in == 0) {
      // A stream cut short gives what it made so far.
      if (read == length) break;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(next_piece, length - read));
      if (n > piece_size) {
        piece.reset(new uint8_t[n]);
        piece_size = n;
      }
      if (!in.read(offset + read, piece.get(), n)) break;
      read += n;
      next_piece = std::min(next_piece * 2, kHeadInputChunk);
      z.next_in = piece.get();
      z.avail_in = static_cast<uInt>(n);
    }
    if (made == out.size())
      out.resize(static_cast<size_t>(std::min<uint64_t>(out.size() * 2, cap)));
    z.next_out = reinterpret_cast<Bytef*>(out.data() + made);
    z.avail_out = static_cast<uInt>(out.size() - made);
    const int rc = inflate(&z, Z_NO_FLUSH);
    made = out.size() - z.avail_out;
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) continue;
    if (rc != Z_OK) {
      damaged = true;
      break;
    }
  }
  inflateEnd(&z);
  if (damaged) return std::nullopt;
  out.resize(static_cast<size_t>(made));
  return out;
}

std::unique_ptr<Medium> inflated_image(Inflated inflated, const char* damaged, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return std::unique_ptr<Medium>();
  };
  switch (inflated.end) {
    case InflateEnd::kComplete:
      return std::move(inflated.image);
    case InflateEnd::kDamaged:
      if (inflated.image && inflated.image->length() >= kLeastDamagedImage)
        return std::move(inflated.image);
      return refuse(damaged);
    case InflateEnd::kTooLarge:
      return refuse("a compressed image too large to decompress");
    case InflateEnd::kTooDense:
      return refuse("a compressed image that expands more than honest data can");
    case InflateEnd::kNoRoom:
      return refuse("no room to decompress the image");
    case InflateEnd::kEmpty:
      return refuse("a compressed file that holds no data");
  }
  return refuse(damaged);
}

}  // namespace disklore::media
