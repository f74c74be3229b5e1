#pragma once
// The three checksums of a run of bytes, each computed on its own: CRC32
// by zlib, MD5 and SHA-1 by the system's crypto library (which uses the
// processor's SHA instructions where it has them), opened when the first
// checksum is asked for, never at start-up.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sums.h"

namespace disklore::sums {

// Whether the crypto library could be opened, once; false with the reason
// in *why. Every Digest below needs it.
bool crypto_ready(std::string* why);

// One of the three checksums, fed its bytes in order.
class Digest {
 public:
  // Ready for SumKind `kind`; for MD5 and SHA-1 crypto_ready() must have
  // been true.
  explicit Digest(SumKind kind);
  ~Digest();
  Digest(const Digest&) = delete;
  Digest& operator=(const Digest&) = delete;

  void update(const uint8_t* data, size_t n);
  // Puts the checksum into *into, marked known; the digest is spent.
  void finish(Sums* into);

 private:
  SumKind kind_;
  uint32_t crc_ = 0;
  void* ctx_ = nullptr;  // the crypto library's digest context
};

}  // namespace disklore::sums
