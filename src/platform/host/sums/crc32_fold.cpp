#include "platform/host/sums/crc32_fold.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace disklore::sums {

namespace {

// zlib's CRC32 of n bytes, in pieces its 32-bit length takes.
uint32_t zlib_crc(uint32_t crc, const uint8_t* data, size_t n) {
  while (n > 0) {
    const size_t piece = n < (size_t{1} << 30) ? n : (size_t{1} << 30);
    crc = static_cast<uint32_t>(crc32_z(crc, data, piece));
    data += piece;
    n -= piece;
  }
  return crc;
}

#if defined(__x86_64__)

#define DISKLORE_CLMUL __attribute__((target("pclmul,sse4.1")))

DISKLORE_CLMUL inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x carried forward over the distance its constants k stand for, plus d.
DISKLORE_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i d) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), d);
}

// At least 64 bytes. The register (crc's complement) goes into the first
// four bytes; the 16 bytes left after folding are then a run whose CRC,
// from a register of 0, is the whole one's, and zlib takes them and the
// tail from there.
DISKLORE_CLMUL uint32_t clmul_crc(uint32_t crc, const uint8_t* p, size_t n) {
  // x^(512+64) and x^512 mod P, bit-reflected, for folding by 64 bytes;
  // x^(128+64) and x^128 for folding by 16.
  const __m128i by64 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i by16 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  __m128i x0 = _mm_xor_si128(load16(p), _mm_cvtsi32_si128(static_cast<int>(~crc)));
  __m128i x1 = load16(p + 16);
  __m128i x2 = load16(p + 32);
  __m128i x3 = load16(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; p += 64, n -= 64) {
    x0 = fold(x0, by64, load16(p));
    x1 = fold(x1, by64, load16(p + 16));
    x2 = fold(x2, by64, load16(p + 32));
    x3 = fold(x3, by64, load16(p + 48));
  }
  x0 = fold(x0, by16, x1);
  x0 = fold(x0, by16, x2);
  x0 = fold(x0, by16, x3);
  for (; n >= 16; p += 16, n -= 16) x0 = fold(x0, by16, load16(p));
  alignas(16) uint8_t left[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(left), x0);
  return zlib_crc(static_cast<uint32_t>(crc32_z(0xFFFFFFFFul, left, sizeof left)), p, n);
}

bool has_clmul() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

#endif

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t n) {
#if defined(__x86_64__)
  if (n >= 256 && has_clmul()) return clmul_crc(crc, data, n);
#endif
  return zlib_crc(crc, data, n);
}

}  // namespace disklore::sums
