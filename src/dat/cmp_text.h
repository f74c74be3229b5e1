#pragma once
// The older text form of a DAT, as ClrMamePro reads it: blocks of a word
// and its fields in parentheses, a field a word and its value, the value a
// word, a quoted text or a block of its own:
//
//   clrmamepro (
//       name "Nintendo - Game Boy"
//       version 20240101
//   )
//   game (
//       name "Tetris (World)"
//       rom ( name "Tetris (World).gb" size 32768 crc 46df91ad md5 ... sha1 ... )
//   )
//
// `game`, `machine`, `resource` and `set` blocks are sets, their `rom` and
// `disk` blocks the entries; `clrmamepro`'s `name` is the DAT's. Other
// blocks and fields are passed over. The text is read as it comes, in
// pieces of any size, and never held whole.

#include <cstdint>
#include <string>
#include <vector>

#include "dat/dat_builder.h"

namespace disklore::dat {

class CmpTextReader {
 public:
  explicit CmpTextReader(DatBuilder& builder) : builder_(builder) {}

  // False, with `why`, at the first fault; `line()` says where.
  [[nodiscard]] bool feed(const char* data, size_t n, std::string* why);
  [[nodiscard]] bool finish(std::string* why);
  uint64_t line() const { return line_; }

 private:
  enum class Kind { kHeader, kSet, kEntry, kOther };
  struct Frame {
    Kind kind;
    bool want_value = false;
    std::string key;
  };
  bool word(std::string& text, std::string* why);
  bool open(std::string* why);
  bool close(std::string* why);
  bool pair(Frame& f, const std::string& value, std::string* why);

  DatBuilder& builder_;
  uint64_t line_ = 1;
  std::string token_;
  bool in_token_ = false;
  bool quoted_ = false;
  // At the top: the word that names the next block, waiting for its "(".
  bool top_word_ = false;
  std::string top_kind_;
  std::vector<Frame> frames_;
  std::string entry_[5];  // name, size, crc, md5, sha1 of the open entry
  bool entry_disk_ = false;
};

}  // namespace disklore::dat
