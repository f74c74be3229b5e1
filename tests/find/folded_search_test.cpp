// The search of a whole buffer for a folded word, which lets the find pass
// over a buffer's files unread: it may never miss a word that is there, in
// any case, at any place (the last bytes above all, which it looks at one
// by one), and for a word of two characters or more it says exactly
// whether the word is there.

#include "find/folded_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cp437.h"

namespace disklore::test {
namespace {

std::string folded(std::string s) {
  for (char& c : s) c = static_cast<char>(cp437_upcase(static_cast<uint8_t>(c)));
  return s;
}

bool held(const std::string& bytes, const std::string& word) {
  return folded(bytes).find(word) != std::string::npos;
}

// A fixed sequence of bytes, every value among them.
std::string noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 23);
  }
  return s;
}

TEST(FoldedSearch, FindsTheWordAtEveryPlaceInEveryCaseAndNothingElse) {
  // Plain, with code page 437 small letters (\x81 is u with diaeresis, its
  // capital \x9A), a digit and a mark, one of two bytes, one of one.
  const std::string words[] = {"ZEBRA",
                               "\x9A"
                               "BER",
                               "A1-B", "QZ", "Z"};
  // How each is written where it is planted: small, capital, mixed.
  const std::string forms[][3] = {{"zebra", "ZEBRA", "zEbRa"},
                                  {"\x81"
                                   "ber",
                                   "\x9A"
                                   "BER",
                                   "\x81"
                                   "BeR"},
                                  {"a1-b", "A1-B", "a1-B"},
                                  {"qz", "QZ", "qZ"},
                                  {"z", "Z", "z"}};
  for (size_t w = 0; w < std::size(words); ++w) {
    const FoldedSearch search(words[w]);
    for (size_t size : {0, 1, 2, 5, 16, 17, 18, 31, 32, 33, 47, 64, 100, 1000}) {
      // Noise without the word's first character, so that only the planted
      // word can be found.
      std::string base = noise(size, static_cast<uint32_t>(size + w));
      for (char& c : base)
        if (cp437_upcase(static_cast<uint8_t>(c)) == static_cast<uint8_t>(words[w][0])) c = '.';
      EXPECT_EQ(search.may_be_in(base), words[w].size() < 2) << words[w] << " in " << size;
      for (const std::string& form : forms[w])
        for (size_t at = 0; at + form.size() <= size; ++at) {
          std::string b = base;
          b.replace(at, form.size(), form);
          EXPECT_TRUE(search.may_be_in(b)) << words[w] << " at " << at << " of " << size;
        }
      // Cut short by its last character at the end of the bytes.
      if (size >= words[w].size() && words[w].size() >= 2) {
        std::string b = base;
        b.replace(size - words[w].size() + 1, words[w].size() - 1, words[w], 0,
                  words[w].size() - 1);
        EXPECT_EQ(search.may_be_in(b), held(b, words[w])) << words[w] << " cut in " << size;
      }
    }
  }
}

TEST(FoldedSearch, SaysExactlyWhetherNoiseHoldsAWordOfTwoCharacters) {
  for (const std::string word : {"AB", "\x9A\x90", "E\x8E", "ZZZ"}) {
    const FoldedSearch search(word);
    for (uint32_t seed = 0; seed < 400; ++seed) {
      const std::string b = noise(20 + seed * 7, seed);
      EXPECT_EQ(search.may_be_in(b), held(b, word)) << word << ", seed " << seed;
    }
  }
  EXPECT_TRUE(FoldedSearch("").may_be_in(""));
}

}  // namespace
}  // namespace disklore::test
