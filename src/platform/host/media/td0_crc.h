#pragma once
// The CRC of .TD0 images: 16 bits, polynomial A097h, preset 0, most
// significant bit first.

#include <cstddef>
#include <cstdint>

namespace disklore::media::td0 {

inline uint16_t crc16(const uint8_t* p, size_t n) {
  uint16_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    crc = static_cast<uint16_t>(crc ^ p[i] << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0xA097 : crc << 1);
  }
  return crc;
}

}  // namespace disklore::media::td0
