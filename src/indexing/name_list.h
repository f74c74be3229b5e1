#pragma once
// The names a directory search accepted, in the order the directory gives
// them: one block of names, each ended by a NUL, closed by an empty name.
// The block is counted against the core budget and grows by exactly one
// name at a time, as memory is the scarce resource while a disk is read.

#include <optional>
#include <string>
#include <string_view>

#include "platform/core_meter.h"

namespace disklore {

class NameList {
 public:
  // An empty list: the closing NUL alone. None when that byte cannot be had.
  static std::optional<NameList> make(CoreMeter& core);

  NameList(NameList&& other) noexcept;
  NameList& operator=(NameList&&) = delete;
  NameList(const NameList&) = delete;
  ~NameList();

  // Appends one name; false (and the list unchanged) when core runs out.
  [[nodiscard]] bool append(std::string_view name);
  bool empty() const { return block_.size() == 1; }
  // Room for names of `bytes` in all (NULs included) without moving the
  // block; no core is taken until they are appended.
  void reserve(size_t bytes) { block_.reserve(block_.size() + bytes + 1); }

  // Walks the names in order.
  template <class F>
  void for_each(F&& f) const {
    size_t i = 0;
    while (block_[i] != '\0') {
      size_t end = block_.find('\0', i);
      f(std::string_view(block_).substr(i, end - i));
      i = end + 1;
    }
  }

 private:
  explicit NameList(CoreMeter& core) : core_(&core), block_(1, '\0') {}
  CoreMeter* core_;
  std::string block_;  // the names and the closing empty name
};

}  // namespace disklore
