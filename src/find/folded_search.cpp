#include "find/folded_search.h"

#include <bit>
#include <cstring>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define DISKLORE_AVX2_SEARCH 1
#endif

namespace disklore {

FoldedSearch::FoldedSearch(std::string word) : word_(std::move(word)) {
  for (size_t c = 0; c < up_.size(); ++c) up_[c] = cp437_upcase(static_cast<uint8_t>(c));
  if (word_.size() < 2) return;
  auto folds_of = [&](uint8_t w, Folds& f) {
    for (size_t c = 0; c < up_.size(); ++c) {
      if (up_[c] != w) continue;
      if (f.count == kMostFolds) return false;
      f.bytes[f.count++] = static_cast<uint8_t>(c);
    }
    return true;
  };
#if defined(DISKLORE_AVX2_SEARCH)
  wide_ = __builtin_cpu_supports("avx2") != 0;
#endif
  searched_ = folds_of(static_cast<uint8_t>(word_[0]), first_) &&
              folds_of(static_cast<uint8_t>(word_[1]), second_);
}

bool FoldedSearch::matches_at(const uint8_t* p) const {
  for (size_t i = 0; i < word_.size(); ++i)
    if (up_[p[i]] != static_cast<uint8_t>(word_[i])) return false;
  return true;
}

bool FoldedSearch::found_byte_by_byte(const uint8_t* p, size_t n) const {
  for (size_t at = 0; at + word_.size() <= n; ++at)
    if (matches_at(p + at)) return true;
  return false;
}

#if defined(__SSE2__)
namespace {

// The bytes of the 16 at `p` that are one of `folds`, as a vector mask.
template <class Folds>
__m128i any_of(__m128i block, const Folds& folds) {
  __m128i hit = _mm_setzero_si128();
  for (size_t k = 0; k < folds.count; ++k)
    hit =
        _mm_or_si128(hit, _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(folds.bytes[k]))));
  return hit;
}

}  // namespace
#endif

#if defined(DISKLORE_AVX2_SEARCH)
namespace {

// The same as any_of(), 32 bytes at once.
template <class Folds>
__attribute__((target("avx2"))) __m256i any_of_32(__m256i block, const Folds& folds) {
  __m256i hit = _mm256_setzero_si256();
  for (size_t k = 0; k < folds.count; ++k)
    hit = _mm256_or_si256(
        hit, _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(folds.bytes[k]))));
  return hit;
}

}  // namespace

// found_in() thirty-two places at a time, on a processor that has the
// compares: the places it leaves, the last ones, are looked at by
// found_in().
__attribute__((target("avx2"))) size_t FoldedSearch::found_in_32(const uint8_t* p, size_t n,
                                                                 bool* found) const {
  size_t at = 0;
  for (; at + 33 <= n; at += 32) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at + 1));
    auto both = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(any_of_32(here, first_), any_of_32(next, second_))));
    for (; both != 0; both &= both - 1) {
      const size_t place = at + static_cast<size_t>(std::countr_zero(both));
      if (place + word_.size() <= n && matches_at(p + place)) {
        *found = true;
        return at;
      }
    }
  }
  return at;
}
#endif

bool FoldedSearch::may_be_in(std::string_view bytes) const {
  if (!searched_) return true;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t at = 0;
#if defined(DISKLORE_AVX2_SEARCH)
  if (wide_) {
    bool found = false;
    at = found_in_32(p, bytes.size(), &found);
    if (found) return true;
  }
#endif
  return found_in(p + at, bytes.size() - at);
}

// Sixteen places at a time, where the machine has the compares: a place
// whose byte and the next fold to the word's first two characters is
// looked at whole. The last places, fewer than sixteen and a byte, one by
// one.
bool FoldedSearch::found_in(const uint8_t* p, size_t n) const {
  size_t at = 0;
#if defined(__SSE2__)
  for (; at + 17 <= n; at += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
    auto both = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(any_of(here, first_), any_of(next, second_))));
    for (; both != 0; both &= both - 1) {
      const size_t place = at + static_cast<size_t>(std::countr_zero(both));
      if (place + word_.size() <= n && matches_at(p + place)) return true;
    }
  }
#endif
  return found_byte_by_byte(p + at, n - at);
}

}  // namespace disklore
