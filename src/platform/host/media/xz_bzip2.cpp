#include "platform/host/media/xz_bzip2.h"

#include <bzlib.h>
#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/loaded/loaded_library.h"
#include "platform/host/media/spill_buffer.h"
#include "platform/host/media/stream_medium.h"

namespace disklore::media {

namespace {

constexpr size_t kInputChunk = 256u << 10;
constexpr size_t kOutputChunk = 256u << 10;
constexpr uint64_t kMostImage = InflateLimits{}.max_output;
// The most memory liblzma may take for one stream's dictionary.
constexpr uint64_t kXzMemory = uint64_t{256} << 20;
constexpr uint8_t kXzSignature[6] = {0xFD, '7', 'z', 'X', 'Z', 0x00};

std::unique_ptr<Medium> refuse(const std::string& reason, std::string* why) {
  if (why) *why = reason;
  return nullptr;
}

struct Lzma {
  decltype(&lzma_stream_decoder) stream_decoder = nullptr;
  decltype(&lzma_code) code = nullptr;
  decltype(&lzma_end) end = nullptr;
  decltype(&lzma_stream_footer_decode) footer_decode = nullptr;
  decltype(&lzma_index_buffer_decode) index_decode = nullptr;
  decltype(&lzma_index_file_size) index_file_size = nullptr;
  decltype(&lzma_index_uncompressed_size) index_uncompressed = nullptr;
  decltype(&lzma_index_end) index_end = nullptr;
};

bool load_lzma(Lzma& api, std::string* error) {
  const LoadedLibrary lib = LoadedLibrary::open(DISKLORE_SONAME_LZMA);
  const bool ok = lib.bind(api.stream_decoder, "lzma_stream_decoder") &&
                  lib.bind(api.code, "lzma_code") && lib.bind(api.end, "lzma_end") &&
                  lib.bind(api.footer_decode, "lzma_stream_footer_decode") &&
                  lib.bind(api.index_decode, "lzma_index_buffer_decode") &&
                  lib.bind(api.index_file_size, "lzma_index_file_size") &&
                  lib.bind(api.index_uncompressed, "lzma_index_uncompressed_size") &&
                  lib.bind(api.index_end, "lzma_index_end");
  if (!ok) *error = "liblzma (" DISKLORE_SONAME_LZMA ") is needed to read an xz file";
  return ok;
}

// The xz file's image length from its streams' indexes, read from its end;
// none when they do not add up to the file.
std::optional<uint64_t> xz_length(const Lzma& api, Medium& file) {
  // A stream's header and footer, the least a stream holds.
  constexpr uint64_t kEnds = uint64_t{2} * LZMA_STREAM_HEADER_SIZE;
  uint64_t end = file.length();
  uint64_t total = 0;
  while (end > 0) {
    uint8_t footer[LZMA_STREAM_HEADER_SIZE];
    if (end < kEnds || !file.read(end - 4, footer, 4)) return std::nullopt;
    if (get_le32(footer) == 0) {  // stream padding
      end -= 4;
      continue;
    }
    if (!file.read(end - sizeof footer, footer, sizeof footer)) return std::nullopt;
    lzma_stream_flags flags;
    if (api.footer_decode(&flags, footer) != LZMA_OK) return std::nullopt;
    const uint64_t index_bytes = flags.backward_size;
    if (index_bytes > end - kEnds || index_bytes > (uint64_t{16} << 20)) return std::nullopt;
    std::vector<uint8_t> index(static_cast<size_t>(index_bytes));
    if (!file.read(end - sizeof footer - index_bytes, index.data(), index.size()))
      return std::nullopt;
    lzma_index* idx = nullptr;
    uint64_t memlimit = uint64_t{64} << 20;
    size_t pos = 0;
    if (api.index_decode(&idx, &memlimit, nullptr, index.data(), &pos, index.size()) != LZMA_OK)
      return std::nullopt;
    const uint64_t stream_bytes = api.index_file_size(idx);
    const uint64_t bytes = api.index_uncompressed(idx);
    api.index_end(idx, nullptr);
    if (stream_bytes > end || bytes > kMostImage - std::min(kMostImage, total)) return std::nullopt;
    total += bytes;
    end -= stream_bytes;
  }
  return total;
}

class XzStream : public ByteStream {
 public:
  XzStream(const Lzma& api, std::shared_ptr<Medium> file) : api_(api), file_(std::move(file)) {
    ok_ = api_.stream_decoder(&z_, kXzMemory, LZMA_CONCATENATED) == LZMA_OK;
  }
  ~XzStream() override { api_.end(&z_); }
  XzStream(const XzStream&) = delete;
  XzStream& operator=(const XzStream&) = delete;

  Next next(uint8_t* out, size_t n, size_t* made) override {
    *made = 0;
    if (!ok_) return Next::kBroken;
    z_.next_out = out;
    z_.avail_out = n;
    while (z_.avail_out > 0) {
      lzma_action action = LZMA_RUN;
      if (z_.avail_in == 0) {
        const uint64_t left = file_->length() - read_;
        if (left == 0) {
          action = LZMA_FINISH;
        } else {
          input_.resize(static_cast<size_t>(std::min<uint64_t>(kInputChunk, left)));
          if (!file_->read(read_, input_.data(), input_.size())) return Next::kBroken;
          read_ += input_.size();
          z_.next_in = input_.data();
          z_.avail_in = input_.size();
        }
      }
      const lzma_ret rc = api_.code(&z_, action);
      if (rc == LZMA_STREAM_END) {
        ok_ = false;
        *made = n - z_.avail_out;
        return Next::kEnd;
      }
      if (rc != LZMA_OK) return Next::kBroken;
    }
    *made = n;
    return Next::kMore;
  }

 private:
  const Lzma api_;
  std::shared_ptr<Medium> file_;
  lzma_stream z_ = LZMA_STREAM_INIT;
  std::vector<uint8_t> input_;
  uint64_t read_ = 0;
  bool ok_ = false;
};

struct Bzip2 {
  decltype(&BZ2_bzDecompressInit) init = nullptr;
  decltype(&BZ2_bzDecompress) decompress = nullptr;
  decltype(&BZ2_bzDecompressEnd) end = nullptr;
};

bool load_bzip2(Bzip2& api, std::string* error) {
  const LoadedLibrary lib = LoadedLibrary::open(DISKLORE_SONAME_BZ2);
  const bool ok = lib.bind(api.init, "BZ2_bzDecompressInit") &&
                  lib.bind(api.decompress, "BZ2_bzDecompress") &&
                  lib.bind(api.end, "BZ2_bzDecompressEnd");
  if (!ok) *error = "libbz2 (" DISKLORE_SONAME_BZ2 ") is needed to read a bzip2 file";
  return ok;
}

bool bzip2_head(const uint8_t* h) {
  static constexpr uint8_t kBlock[6] = {0x31, 0x41, 0x59, 0x26, 0x53, 0x59};
  static constexpr uint8_t kEnd[6] = {0x17, 0x72, 0x45, 0x38, 0x50, 0x90};
  return h[0] == 'B' && h[1] == 'Z' && h[2] == 'h' && h[3] >= '1' && h[3] <= '9' &&
         (std::memcmp(h + 4, kBlock, 6) == 0 || std::memcmp(h + 4, kEnd, 6) == 0);
}

enum class Bz { kComplete, kDamaged, kTooLarge, kNoRoom };

// Runs the bzip2 streams of `file` into `out`.
Bz run_bzip2(const Bzip2& api, Medium& file, const InflateLimits& limits, SpillBuffer& out) {
  std::vector<char> input(kInputChunk), chunk(kOutputChunk);
  uint64_t read = 0;
  bz_stream z{};
  if (api.init(&z, 0, 0) != BZ_OK) return Bz::kNoRoom;
  Bz result = Bz::kDamaged;
  for (;;) {
    if (z.avail_in == 0) {
      const uint64_t left = file.length() - read;
      if (left == 0) break;  // cut inside a stream
      const size_t k = static_cast<size_t>(std::min<uint64_t>(input.size(), left));
      if (!file.read(read, input.data(), k)) break;
      read += k;
      z.next_in = input.data();
      z.avail_in = static_cast<unsigned>(k);
    }
    z.next_out = chunk.data();
    z.avail_out = static_cast<unsigned>(chunk.size());
    const int rc = api.decompress(&z);
    const size_t produced = chunk.size() - z.avail_out;
    if (out.size() + produced > limits.max_output) {
      result = Bz::kTooLarge;
      break;
    }
    if (produced > 0 && !out.append(reinterpret_cast<const uint8_t*>(chunk.data()), produced)) {
      result = Bz::kNoRoom;
      break;
    }
    if (rc == BZ_STREAM_END) {
      // Another stream may follow, as `bzip2 -dc` reads them; anything
      // else ends the image.
      uint8_t h[10];
      const uint64_t at = read - z.avail_in;
      if (file.length() - at < sizeof h || !file.read(at, h, sizeof h) || !bzip2_head(h)) {
        result = Bz::kComplete;
        break;
      }
      const unsigned keep = z.avail_in;
      char* const from = z.next_in;
      api.end(&z);
      z = bz_stream{};
      if (api.init(&z, 0, 0) != BZ_OK) return Bz::kNoRoom;
      z.next_in = from;
      z.avail_in = keep;
      continue;
    }
    if (rc != BZ_OK) break;
  }
  api.end(&z);
  return result;
}

}  // namespace

bool is_xz(Medium& file) {
  uint8_t head[sizeof kXzSignature];
  return file.read(0, head, sizeof head) && std::memcmp(head, kXzSignature, sizeof head) == 0;
}

std::unique_ptr<Medium> open_xz(std::unique_ptr<Medium> file, std::string* why) {
  Lzma api;
  std::string error;
  if (!load_lzma(api, &error)) return refuse(error, why);
  const std::optional<uint64_t> length = xz_length(api, *file);
  if (!length) return refuse("a damaged or cut xz file", why);
  if (*length == 0) return refuse("a compressed file that holds no data", why);
  std::shared_ptr<Medium> shared(std::move(file));
  return make_stream_medium(std::make_unique<XzStream>(api, shared), *length);
}

bool is_bzip2(Medium& file) {
  uint8_t head[10];
  return file.read(0, head, sizeof head) && bzip2_head(head);
}

std::unique_ptr<Medium> open_bzip2(std::unique_ptr<Medium> file, std::string* why) {
  return open_bzip2(std::move(file), why, InflateLimits{});
}

std::unique_ptr<Medium> open_bzip2(std::unique_ptr<Medium> file, std::string* why,
                                   const InflateLimits& limits) {
  Bzip2 api;
  std::string error;
  if (!load_bzip2(api, &error)) return refuse(error, why);
  SpillBuffer out(limits.memory_max, limits.min_free);
  switch (run_bzip2(api, *file, limits, out)) {
    case Bz::kComplete:
      if (out.size() == 0) return refuse("a compressed file that holds no data", why);
      return out.take();
    case Bz::kDamaged:
      if (out.size() >= kLeastDamagedImage) return out.take();
      return refuse("a damaged or cut bzip2 file", why);
    case Bz::kTooLarge:
      return refuse("a compressed image too large to decompress", why);
    case Bz::kNoRoom:
      break;
  }
  return refuse("no room to decompress the image", why);
}

}  // namespace disklore::media
