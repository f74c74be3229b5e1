#include "platform/host/media/inflated_block.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace disklore::media {
namespace {

bool has_zlib_header(const uint8_t* in, size_t n) {
  return n >= 2 && (in[0] & 0x0F) == Z_DEFLATED && ((in[0] << 8) | in[1]) % 31 == 0;
}

// Inflates `in` into `out`; the bytes made, or -1 when the stream is
// damaged or does not end as `end` allows.
long inflate_into(const uint8_t* in, size_t in_n, uint8_t* out, size_t out_n, DeflateWrap wrap,
                  DeflateEnd end) {
  const bool zlib = wrap == DeflateWrap::kZlibOrRaw && has_zlib_header(in, in_n);
  z_stream z{};
  if (inflateInit2(&z, zlib ? MAX_WBITS : -MAX_WBITS) != Z_OK) return -1;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(in_n);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(out_n);
  const int rc = inflate(&z, Z_FINISH);
  const long made = static_cast<long>(out_n - z.avail_out);
  inflateEnd(&z);
  if (rc == Z_STREAM_END) return made;
  const bool full = z.avail_out == 0 && (rc == Z_OK || rc == Z_BUF_ERROR);
  return end == DeflateEnd::kStreamEndOrFull && full ? made : -1;
}

}  // namespace

bool InflatedBlock::load(Medium& file, uint64_t at, uint64_t from, uint64_t size,
                         size_t block_bytes) {
  held_ = false;
  if (from >= file.length()) return false;
  packed_.resize(static_cast<size_t>(std::min(size, file.length() - from)));
  if (!file.read(from, packed_.data(), packed_.size())) return false;
  inflated_.resize(block_bytes);
  const long made =
      inflate_into(packed_.data(), packed_.size(), inflated_.data(), inflated_.size(), wrap_, end_);
  if (made < 0) return false;
  made_ = static_cast<uint64_t>(made);
  at_ = at;
  held_ = true;
  return true;
}

bool InflatedBlock::copy(uint64_t within, uint8_t* out, size_t n) const {
  if (within + n > made_) return false;
  std::memcpy(out, inflated_.data() + within, n);
  return true;
}

}  // namespace disklore::media
