#include "platform/host/media/pce_chunks.h"

#include <array>
#include <cstring>
#include <vector>

#include "platform/byte_order.h"

namespace disklore::media {

namespace {

constexpr uint64_t kFrameBytes = 12;  // name, length and CRC

const std::array<uint32_t, 256>& crc_table() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i << 24;
      for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x1EDC6F41u : c << 1;
      t[i] = c;
    }
    return t;
  }();
  return table;
}

uint32_t crc(uint32_t c, const uint8_t* p, size_t n) {
  const auto& t = crc_table();
  for (size_t i = 0; i < n; ++i) c = (c << 8) ^ t[((c >> 24) ^ p[i]) & 0xFF];
  return c;
}

}  // namespace

bool next_pce_chunk(Medium& file, uint64_t& pos, PceChunk& chunk) {
  uint8_t h[8];
  if (pos > file.length() || kFrameBytes > file.length() - pos || !file.read(pos, h, sizeof h))
    return false;
  chunk.size = get_be32(h + 4);
  if (chunk.size > file.length() - pos - kFrameBytes) return false;
  std::memcpy(chunk.name, h, 4);
  chunk.data = pos + 8;
  pos += kFrameBytes + chunk.size;
  return true;
}

bool read_pce_chunk(Medium& file, const PceChunk& chunk, uint32_t most, std::vector<uint8_t>& out) {
  if (chunk.size > most) return false;
  std::vector<uint8_t> bytes(size_t{chunk.size} + kFrameBytes);
  if (!file.read(chunk.data - 8, bytes.data(), bytes.size())) return false;
  if (crc(0, bytes.data(), bytes.size() - 4) != get_be32(&bytes[bytes.size() - 4])) return false;
  out.assign(bytes.begin() + 8, bytes.end() - 4);
  return true;
}

bool pce_chunk_holds(Medium& file, const PceChunk& chunk, uint32_t most) {
  std::vector<uint8_t> data;
  return read_pce_chunk(file, chunk, most, data);
}

}  // namespace disklore::media
