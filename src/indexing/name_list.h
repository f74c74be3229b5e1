#pragma once
// The names a directory search accepted, in the order the directory gives
// them: one block of names, each ended by a NUL, closed by an empty name.
// The block is counted against the core budget and grows by exactly one
// name at a time, as memory is the scarce resource while a disk is read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core_meter.h"

namespace disklore {

class NameList {
 public:
  // An empty list: the closing NUL alone. None when that byte cannot be had.
  static std::optional<NameList> make(CoreMeter& core);
  // A list of the names already gathered in `names` (each ended by a NUL,
  // without the closing empty name), its core taken at once: none exactly
  // when appending them one by one to an empty list would run out.
  static std::optional<NameList> make(CoreMeter& core, std::string names);

  NameList(NameList&& other) noexcept;
  NameList& operator=(NameList&&) = delete;
  NameList(const NameList&) = delete;
  ~NameList();

  // Appends one name; false (and the list unchanged) when core runs out.
  [[nodiscard]] bool append(std::string_view name);
  bool empty() const { return block_.size() == 1; }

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
  NameList(CoreMeter& core, std::string block) : core_(&core), block_(std::move(block)) {}
  CoreMeter* core_;
  std::string block_;  // the names and the closing empty name
};

// What a name list costs when nothing but its emptiness is wanted (the
// walk's list of a directory's files): the core is taken name by name and
// given back whole, as the list would take and give it, so the reserve and
// the out-of-memory points fall where they would; the names are not kept.
class NameTally {
 public:
  static std::optional<NameTally> make(CoreMeter& core);

  NameTally(NameTally&& other) noexcept;
  NameTally& operator=(NameTally&&) = delete;
  NameTally(const NameTally&) = delete;
  ~NameTally();

  [[nodiscard]] bool append(std::string_view name);
  bool empty() const { return bytes_ == 1; }

 private:
  explicit NameTally(CoreMeter& core) : core_(&core) {}
  CoreMeter* core_;
  size_t bytes_ = 1;  // the closing NUL and every name with its own
};

}  // namespace disklore
