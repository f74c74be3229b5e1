#pragma once
// A directory search over entries already read, handed out in order.

#include <utility>
#include <vector>

#include "platform/drives.h"

namespace disklore {

class ListSearch : public DirSearch {
 public:
  explicit ListSearch(std::vector<DirEntry> entries = {}) : entries_(std::move(entries)) {}
  bool next(DirEntry& out) override {
    if (at_ >= entries_.size()) return false;
    out = std::move(entries_[at_++]);
    return true;
  }

 private:
  std::vector<DirEntry> entries_;
  size_t at_ = 0;
};

}  // namespace disklore
