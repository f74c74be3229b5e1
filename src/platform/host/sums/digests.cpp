#include "platform/host/sums/digests.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <mutex>

#include "platform/host/loaded/loaded_library.h"

namespace disklore::sums {

namespace {

// The functions of the crypto library that the digests call, typed from
// its own header.
struct Crypto {
  decltype(&EVP_MD_CTX_new) ctx_new = nullptr;
  decltype(&EVP_MD_CTX_free) ctx_free = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
  decltype(&EVP_MD_fetch) fetch = nullptr;
  // The two digests, fetched once: a digest named by EVP_md5() alone is
  // looked up again at every initialisation, under a lock all threads share.
  const EVP_MD* md5 = nullptr;
  const EVP_MD* sha1 = nullptr;
  bool ready = false;
  std::string why;
};

const Crypto& crypto() {
  static Crypto c;
  static std::once_flag once;
  std::call_once(once, [] {
    const LoadedLibrary lib = LoadedLibrary::open(DISKLORE_SONAME_CRYPTO);
    c.ready = lib.bind(c.ctx_new, "EVP_MD_CTX_new") && lib.bind(c.ctx_free, "EVP_MD_CTX_free") &&
              lib.bind(c.init, "EVP_DigestInit_ex") && lib.bind(c.update, "EVP_DigestUpdate") &&
              lib.bind(c.final, "EVP_DigestFinal_ex") && lib.bind(c.fetch, "EVP_MD_fetch");
    if (c.ready) {
      c.md5 = c.fetch(nullptr, "MD5", nullptr);
      c.sha1 = c.fetch(nullptr, "SHA1", nullptr);
      c.ready = c.md5 && c.sha1;
    }
    if (!c.ready)
      c.why = std::string("the crypto library ") + DISKLORE_SONAME_CRYPTO + " cannot be used" +
              (lib.error().empty() ? std::string() : ": " + lib.error());
  });
  return c;
}

}  // namespace

bool crypto_ready(std::string* why) {
  const Crypto& c = crypto();
  if (!c.ready && why) *why = c.why;
  return c.ready;
}

Digest::Digest(SumKind kind) : kind_(kind) {
  if (kind == SumKind::kCrc32) {
    crc_ = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    return;
  }
  const Crypto& c = crypto();
  if (!c.ready) return;
  EVP_MD_CTX* ctx = c.ctx_new();
  if (ctx && c.init(ctx, kind == SumKind::kMd5 ? c.md5 : c.sha1, nullptr) != 1) {
    c.ctx_free(ctx);
    ctx = nullptr;
  }
  ctx_ = ctx;
}

Digest::~Digest() {
  if (ctx_) crypto().ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
}

void Digest::update(const uint8_t* data, size_t n) {
  if (kind_ == SumKind::kCrc32) {
    // zlib's length is 32 bits wide: a long run goes in pieces.
    while (n > 0) {
      const uInt piece = static_cast<uInt>(n < (size_t{1} << 30) ? n : (size_t{1} << 30));
      crc_ = static_cast<uint32_t>(crc32(crc_, data, piece));
      data += piece;
      n -= piece;
    }
    return;
  }
  if (ctx_) crypto().update(static_cast<EVP_MD_CTX*>(ctx_), data, n);
}

void Digest::finish(Sums* into) {
  switch (kind_) {
    case SumKind::kCrc32:
      into->crc32 = crc_;
      into->known |= Sums::kCrc32;
      return;
    case SumKind::kMd5:
    case SumKind::kSha1: {
      if (!ctx_) return;
      unsigned char out[EVP_MAX_MD_SIZE];
      unsigned int len = 0;
      if (crypto().final(static_cast<EVP_MD_CTX*>(ctx_), out, &len) != 1) return;
      if (kind_ == SumKind::kMd5 && len == into->md5.size()) {
        std::copy(out, out + len, into->md5.begin());
        into->known |= Sums::kMd5;
      } else if (kind_ == SumKind::kSha1 && len == into->sha1.size()) {
        std::copy(out, out + len, into->sha1.begin());
        into->known |= Sums::kSha1;
      }
      return;
    }
  }
}

}  // namespace disklore::sums
