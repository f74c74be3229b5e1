#pragma once
// A search of many bytes at once for a word folded to code page 437
// capitals: the find's test of a whole buffer of a catalogue before it
// looks at the texts of the files there. A buffer without the word holds
// no text with it, whatever the texts are cut at.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace disklore {

class FoldedSearch {
 public:
  // `word` as the find holds it, folded to capitals already.
  explicit FoldedSearch(std::string word);
  // Whether `bytes`, every byte folded as the word was, may hold the word:
  // false only when they do not. A word shorter than two characters is
  // not looked for (its bytes are too common to tell much): true.
  bool may_be_in(std::string_view bytes) const;

 private:
  // The bytes that fold to one of the word's characters: at most
  // kMostFolds; with more, the word is not looked for.
  static constexpr size_t kMostFolds = 4;
  struct Folds {
    std::array<uint8_t, kMostFolds> bytes{};
    size_t count = 0;
  };
  bool matches_at(const uint8_t* p) const;
  bool found_byte_by_byte(const uint8_t* p, size_t n) const;
  bool found_in(const uint8_t* p, size_t n) const;
  // Where found_in_32() stopped looking, *found set when it found the word.
  size_t found_in_32(const uint8_t* p, size_t n, bool* found) const;

  std::string word_;
  std::array<uint8_t, 256> up_{};
  Folds first_, second_;
  bool searched_ = false;  // two characters or more, their folds counted
  bool wide_ = false;      // the processor compares 32 bytes at once
};

}  // namespace disklore
