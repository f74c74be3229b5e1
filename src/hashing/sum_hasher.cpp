#include "hashing/sum_hasher.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <limits>

#include "platform/host/loaded/loaded_library.h"

namespace disklore {

struct SumHasher::Api {
  decltype(&EVP_MD_CTX_new) ctx_new = nullptr;
  decltype(&EVP_MD_CTX_free) ctx_free = nullptr;
  decltype(&EVP_md5) md5 = nullptr;
  decltype(&EVP_sha1) sha1 = nullptr;
  decltype(&EVP_DigestInit_ex) init = nullptr;
  decltype(&EVP_DigestUpdate) update = nullptr;
  decltype(&EVP_DigestFinal_ex) final = nullptr;
  std::string error;  // why the library is missing; empty when it is not
};

namespace {

// The library's functions, bound once for the run.
const SumHasher::Api& crypto() {
  static const SumHasher::Api api = [] {
    SumHasher::Api a;
    const LoadedLibrary lib = LoadedLibrary::open(DISKLORE_SONAME_CRYPTO);
    if (!lib.loaded()) {
      a.error = "the crypto library (libcrypto) cannot be opened: " + lib.error();
      return a;
    }
    const bool all = lib.bind(a.ctx_new, "EVP_MD_CTX_new") &&
                     lib.bind(a.ctx_free, "EVP_MD_CTX_free") && lib.bind(a.md5, "EVP_md5") &&
                     lib.bind(a.sha1, "EVP_sha1") && lib.bind(a.init, "EVP_DigestInit_ex") &&
                     lib.bind(a.update, "EVP_DigestUpdate") &&
                     lib.bind(a.final, "EVP_DigestFinal_ex");
    if (!all) a.error = "the crypto library (libcrypto) lacks the digest functions";
    return a;
  }();
  return api;
}

EVP_MD_CTX* ctx(void* p) {
  return static_cast<EVP_MD_CTX*>(p);
}

}  // namespace

std::unique_ptr<SumHasher> SumHasher::make(std::string* why) {
  const Api& api = crypto();
  if (!api.error.empty()) {
    *why = api.error;
    return nullptr;
  }
  std::unique_ptr<SumHasher> h(new SumHasher());
  h->api_ = &api;
  h->md5_ = api.ctx_new();
  h->sha1_ = api.ctx_new();
  h->crc_ = crc32(0L, Z_NULL, 0);
  if (!h->md5_ || !h->sha1_ || api.init(ctx(h->md5_), api.md5(), nullptr) != 1 ||
      api.init(ctx(h->sha1_), api.sha1(), nullptr) != 1) {
    *why = "the crypto library cannot start a digest";
    return nullptr;
  }
  return h;
}

SumHasher::~SumHasher() {
  if (!api_) return;
  if (md5_) api_->ctx_free(ctx(md5_));
  if (sha1_) api_->ctx_free(ctx(sha1_));
}

void SumHasher::update(const void* bytes, size_t n) {
  const auto* p = static_cast<const Bytef*>(bytes);
  api_->update(ctx(md5_), bytes, n);
  api_->update(ctx(sha1_), bytes, n);
  // zlib takes its lengths in 32 bits.
  constexpr size_t kStep = std::numeric_limits<uInt>::max();
  for (size_t at = 0; at < n; at += kStep) {
    const size_t step = std::min(kStep, n - at);
    crc_ = crc32(crc_, p + at, static_cast<uInt>(step));
  }
}

Sums SumHasher::finish() {
  Sums s;
  s.crc32 = static_cast<uint32_t>(crc_);
  unsigned int len = 0;
  api_->final(ctx(md5_), s.md5.data(), &len);
  api_->final(ctx(sha1_), s.sha1.data(), &len);
  s.known = Sums::kAll;
  return s;
}

}  // namespace disklore
