#include "platform/host/media/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace disklore::media {

namespace {

constexpr size_t kInputChunk = 256u << 10;
// The fewest bytes a member takes: its header, an empty deflate stream,
// its trailer.
constexpr uint64_t kLeastMember = 10 + 2 + 8;

// Reads `file` from `offset` to its end into a zlib stream's input.
class FileInput {
 public:
  FileInput(Medium& file, uint64_t offset, z_stream& z) : file_(file), at_(offset), z_(z) {}

  // False when the file has no more bytes or cannot be read.
  bool refill() { return refill(kInputChunk); }
  bool refill(size_t most) {
    if (at_ >= file_.length()) return false;
    const size_t k = static_cast<size_t>(std::min<uint64_t>(most, file_.length() - at_));
    buffer_.resize(k);
    if (!file_.read(at_, buffer_.data(), k)) return false;
    at_ += k;
    z_.next_in = buffer_.data();
    z_.avail_in = static_cast<uInt>(k);
    return true;
  }
  bool at_end() const { return z_.avail_in == 0 && at_ >= file_.length(); }

 private:
  Medium& file_;
  uint64_t at_;
  z_stream& z_;
  std::vector<uint8_t> buffer_;
};

enum class Trial { kMember, kNone, kUnknown };

// What the trials of places that could begin a member may still spend.
struct TrialBudget {
  uint64_t output;
  uint64_t input;
};

// Whether a whole gzip member begins at `at`, spending at most `*budget`
// (taken from it) to find out.
Trial member_at(Medium& file, uint64_t at, TrialBudget* budget) {
  constexpr size_t kTrialInput = 16u << 10;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return Trial::kUnknown;
  FileInput input(file, at, z);
  std::vector<uint8_t> out(64u << 10);
  Trial result = Trial::kNone;
  for (;;) {
    if (z.avail_in == 0) {
      if (budget->input < kTrialInput) {
        result = Trial::kUnknown;
        break;
      }
      budget->input -= kTrialInput;
      if (!input.refill(kTrialInput)) break;  // cut: not a whole member
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const uint64_t made = out.size() - z.avail_out;
    if (rc == Z_STREAM_END) {
      result = Trial::kMember;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;  // damaged: not a member
    if (made > budget->output) {
      result = Trial::kUnknown;
      break;
    }
    budget->output -= made;
  }
  inflateEnd(&z);
  return result;
}

uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint64_t saturating_product(uint64_t a, uint64_t b) {
  return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Whether some place after the first header could begin a whole member:
// every place holding the signature and the deflate method is tried.
bool second_member_possible(Medium& file, const OneMemberLimits& limits) {
  const uint64_t length = file.length();
  uint64_t candidates = 0;
  TrialBudget budget{limits.most_trial_bytes, limits.most_trial_input};
  std::vector<uint8_t> chunk;
  // A second member begins after the first one's least bytes.
  for (uint64_t at = kLeastMember; at + kLeastMember <= length;) {
    const size_t k = static_cast<size_t>(std::min<uint64_t>(kInputChunk, length - at));
    chunk.resize(k);
    if (!file.read(at, chunk.data(), k)) return true;
    // Each place whose three signature bytes start in this chunk; the last
    // two places look past it.
    for (size_t i = 0; i < k; ++i) {
      if (chunk[i] != 0x1F) continue;
      uint8_t head[3] = {0x1F, 0, 0};
      if (i + 2 < k) {
        head[1] = chunk[i + 1], head[2] = chunk[i + 2];
      } else if (!file.read(at + i, head, sizeof head)) {
        continue;  // too near the end to be a member
      }
      if (head[1] != 0x8B || head[2] != 0x08) continue;
      if (++candidates > limits.most_candidates) return true;
      if (member_at(file, at + i, &budget) != Trial::kNone) return true;
    }
    at += k;
  }
  return false;
}

class GzipStream : public ByteStream {
 public:
  explicit GzipStream(std::shared_ptr<Medium> file)
      : file_(std::move(file)), input_(*file_, 0, z_) {
    ok_ = inflateInit2(&z_, 15 + 16) == Z_OK;
  }
  ~GzipStream() override {
    if (ok_) inflateEnd(&z_);
  }
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  Next next(uint8_t* out, size_t n, size_t* made) override {
    *made = 0;
    if (!ok_) return Next::kBroken;
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(n);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0 && !input_.refill()) return Next::kBroken;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        // zlib has checked the trailer; it must end the file too.
        *made = n - z_.avail_out;
        return input_.at_end() ? Next::kEnd : Next::kBroken;
      }
      if (rc != Z_OK && !(rc == Z_BUF_ERROR && z_.avail_in == 0)) return Next::kBroken;
    }
    *made = n;
    return Next::kMore;
  }

 private:
  std::shared_ptr<Medium> file_;
  z_stream z_{};
  FileInput input_;
  bool ok_ = false;
};

}  // namespace

std::optional<uint64_t> one_member_length(Medium& file, uint64_t max_ratio, uint64_t max_output,
                                          const OneMemberLimits& limits) {
  const uint64_t length = file.length();
  uint8_t tail[4];
  if (length < kLeastMember || !file.read(length - 4, tail, sizeof tail)) return std::nullopt;
  const uint64_t said = le32(tail);
  // No more than honest data expands to, and no more than the largest
  // image: when that bound reaches 2^32 past what the trailer says, the
  // trailer's length could be another's, mod 2^32.
  const uint64_t most =
      std::min(saturating_product(length - kLeastMember + 2, max_ratio), max_output);
  if (said == 0 || said > most || said + (uint64_t{1} << 32) <= most) return std::nullopt;
  if (second_member_possible(file, limits)) return std::nullopt;
  return said;
}

std::unique_ptr<ByteStream> make_gzip_stream(std::shared_ptr<Medium> file) {
  return std::make_unique<GzipStream>(std::move(file));
}

}  // namespace disklore::media
