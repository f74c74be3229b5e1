#pragma once
// The three checksums of a run of bytes, each computed on its own: CRC32
// by carry-less multiplication or zlib (crc32_fold.h), MD5 and SHA-1 by the system's crypto library
// (which uses the processor's SHA instructions where it has them), opened when the first checksum
// is asked for, never at start-up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sums.h"

namespace disklore::sums {

// The crypto library's digest functions, opened once for each soname.
struct Crypto;
// The library of `soname`; null: the build's own (libcrypto.so.3). Another
// name is for a test of a library that is missing or of the wrong kind.
const Crypto& crypto_library(const char* soname = nullptr);

// Whether the crypto library could be opened and used; false with the
// reason in *why. Every Digest of MD5 or SHA-1 needs it.
bool crypto_ready(std::string* why, const Crypto& crypto = crypto_library());

// One of the three checksums, fed its bytes in order.
class Digest {
 public:
  // Ready for SumKind `kind`; for MD5 and SHA-1 crypto_ready(crypto) must
  // have been true.
  explicit Digest(SumKind kind, const Crypto& crypto = crypto_library());
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(const uint8_t* data, size_t n);
  // Puts the checksum into *into, marked known; the digest is spent.
  void finish(Sums* into);

 private:
  SumKind kind_;
  const Crypto& crypto_;
  uint32_t crc_ = 0;
  void* ctx_ = nullptr;  // the crypto library's digest context
};

}  // namespace disklore::sums
