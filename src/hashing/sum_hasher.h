#pragma once
// The three checksums of a run of bytes in one pass: CRC32 by zlib, MD5
// and SHA-1 by the system's crypto library, which is opened when the first
// hasher is made (never at start-up) and uses the processor's SHA
// instructions where it has them.

#include <cstddef>
#include <memory>
#include <string>

#include "database/checksums.h"

namespace disklore {

class SumHasher {
 public:
  // A hasher, or none with the reason in *why when the crypto library
  // cannot be opened.
  static std::unique_ptr<SumHasher> make(std::string* why);
  ~SumHasher();
  SumHasher(const SumHasher&) = delete;
  SumHasher& operator=(const SumHasher&) = delete;

  void update(const void* bytes, size_t n);
  // The three of every byte given, all known; the hasher is spent.
  Sums finish();

  struct Api;

 private:
  SumHasher() = default;
  const Api* api_ = nullptr;
  void* md5_ = nullptr;  // the library's digest contexts
  void* sha1_ = nullptr;
  unsigned long crc_ = 0;
};

}  // namespace disklore
