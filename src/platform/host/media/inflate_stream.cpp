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

// The compressed bytes, read from the medium a chunk at a time into the
// stream's input.
class Input {
 public:
  Input(Medium& in, uint64_t offset, uint64_t length, z_stream& z, size_t chunk = kInputChunk)
      : in_(in),
        offset_(offset),
        length_(length),
        z_(z),
        buffer_(static_cast<size_t>(std::clamp<uint64_t>(length, 2, chunk))) {}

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

// How a run ended: as InflateEnd says, and, for kDamaged, whether the
// stream's bytes ran out (or could not be read) before its end rather than
// holding data that cannot be inflated.
struct RunEnd {
  InflateEnd end;
  bool ran_out = false;
};

// Runs the stream to its end (or its damage, or a bound) into `out`; with
// `first_only`, it stops once `max_output` bytes are made, as complete.
RunEnd run(z_stream& z, Input& input, Wrapper wrapper, uint64_t length, const InflateLimits& limits,
           bool first_only, SpillBuffer& out, uint32_t* crc) {
  const uint64_t densest = saturating_product(length, limits.max_ratio);
  std::vector<uint8_t> chunk(
      first_only ? static_cast<size_t>(std::clamp<uint64_t>(limits.max_output, 1, kOutputChunk))
                 : kOutputChunk);
  for (;;) {
    if (z.avail_in == 0 && input.left() > 0 && !input.refill()) return {InflateEnd::kDamaged, true};
    const size_t room =
        first_only
            ? static_cast<size_t>(std::min<uint64_t>(chunk.size(), limits.max_output - out.size()))
            : chunk.size();
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    const size_t produced = room - z.avail_out;
    if (produced > 0) {
      if (out.size() + produced > limits.max_output) return {InflateEnd::kTooLarge};
      if (out.size() + produced > densest) return {InflateEnd::kTooDense};
      if (!out.append(chunk.data(), produced)) return {InflateEnd::kNoRoom};
      if (wrapper == Wrapper::kRaw)
        *crc = static_cast<uint32_t>(crc32(*crc, chunk.data(), static_cast<uInt>(produced)));
    }
    if (rc == Z_STREAM_END) {
      // zlib has checked the member's CRC-32 and its length (mod 2^32)
      // against the gzip trailer.
      if (wrapper == Wrapper::kRaw || !input.member_follows()) return {InflateEnd::kComplete};
      if (inflateReset(&z) != Z_OK) return {InflateEnd::kDamaged};
      continue;
    }
    if (rc == Z_MEM_ERROR) return {InflateEnd::kNoRoom};
    if (first_only && out.size() == limits.max_output) return {InflateEnd::kComplete};
    if (rc == Z_BUF_ERROR && z.avail_in == 0 && input.left() == 0)
      return {InflateEnd::kDamaged, true};
    if (rc != Z_OK && rc != Z_BUF_ERROR) return {InflateEnd::kDamaged};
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
  result.end = run(z, input, wrapper, length, limits, false, out, &crc).end;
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
  InflateLimits limits;
  // No more than honest data can expand to is asked of the stream (and
  // one byte more, which only a lying stream makes); all of it in memory.
  const uint64_t honest = saturating_product(length, limits.max_ratio);
  limits.max_output = std::min(most, honest == UINT64_MAX ? honest : honest + 1);
  limits.max_ratio = UINT64_MAX;
  limits.memory_max = limits.max_output;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  Input input(in, offset, length, z, kHeadInputChunk);
  SpillBuffer out(limits.memory_max, limits.min_free);
  out.expect(limits.max_output);
  uint32_t crc = 0;
  const RunEnd end = run(z, input, Wrapper::kRaw, length, limits, true, out, &crc);
  inflateEnd(&z);
  if (end.end != InflateEnd::kComplete && !(end.end == InflateEnd::kDamaged && end.ran_out))
    return std::nullopt;
  std::string bytes(static_cast<size_t>(out.size()), '\0');
  const std::unique_ptr<Medium> made = out.take();
  if (!bytes.empty() && !made->read(0, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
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
