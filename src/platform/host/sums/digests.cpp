#include "platform/host/sums/digests.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/host/loaded/loaded_library.h"
#include "platform/host/sums/crc32_fold.h"

namespace disklore::sums {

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

namespace {

void open_crypto(Crypto& c, const char* soname) {
  const LoadedLibrary lib = LoadedLibrary::open(soname);
  c.ready = lib.bind(c.ctx_new, "EVP_MD_CTX_new") && lib.bind(c.ctx_free, "EVP_MD_CTX_free") &&
            lib.bind(c.init, "EVP_DigestInit_ex") && lib.bind(c.update, "EVP_DigestUpdate") &&
            lib.bind(c.final, "EVP_DigestFinal_ex") && lib.bind(c.fetch, "EVP_MD_fetch");
  if (c.ready) {
    c.md5 = c.fetch(nullptr, "MD5", nullptr);
    c.sha1 = c.fetch(nullptr, "SHA1", nullptr);
    c.ready = c.md5 && c.sha1;
  }
  if (!c.ready)
    c.why = std::string("the crypto library ") + soname + " cannot be used" +
            (lib.error().empty() ? std::string() : ": " + lib.error());
}

}  // namespace

const Crypto& crypto_library(const char* soname) {
  static Crypto own;
  static std::once_flag once;
  if (!soname || std::string_view(soname) == DISKLORE_SONAME_CRYPTO) {
    std::call_once(once, [] { open_crypto(own, DISKLORE_SONAME_CRYPTO); });
    return own;
  }
  // Another name, opened once and kept for the rest of the run.
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Crypto>, std::less<>> others;
  std::lock_guard lock(mutex);
  std::unique_ptr<Crypto>& c = others[soname];
  if (!c) {
    c = std::make_unique<Crypto>();
    open_crypto(*c, soname);
  }
  return *c;
}

bool crypto_ready(std::string* why, const Crypto& c) {
  if (!c.ready && why) *why = c.why;
  return c.ready;
}

Digest::Digest(SumKind kind, const Crypto& crypto) : kind_(kind), crypto_(crypto) {
  if (kind == SumKind::kCrc32) {
    crc_ = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    return;
  }
  const Crypto& c = crypto_;
  if (!c.ready) return;
  EVP_MD_CTX* ctx = c.ctx_new();
  if (ctx && c.init(ctx, kind == SumKind::kMd5 ? c.md5 : c.sha1, nullptr) != 1) {
    c.ctx_free(ctx);
    ctx = nullptr;
  }
  ctx_ = ctx;
}

Digest::~Digest() {
  if (ctx_) crypto_.ctx_free(static_cast<EVP_MD_CTX*>(ctx_));
}

void Digest::update(const uint8_t* data, size_t n) {
  if (kind_ == SumKind::kCrc32) {
    crc_ = crc32_update(crc_, data, n);
    return;
  }
  if (ctx_) crypto_.update(static_cast<EVP_MD_CTX*>(ctx_), data, n);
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
      if (crypto_.final(static_cast<EVP_MD_CTX*>(ctx_), out, &len) != 1) return;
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
