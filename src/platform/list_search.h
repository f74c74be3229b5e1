#pragma once
// A directory search over entries already read, handed out in order.

#include <utility>
#include <vector>

#include "platform/drives.h"

namespace disklore {

class ListSearch : public DirSearch {
 public:
  explicit ListSearch(std::vector<DirEntry> entries = {}, Reach reach = Reach::kWhole)
      : entries_(std::move(entries)), reach_(reach) {}
  bool next(DirEntry& out) override {
    if (at_ >= entries_.size()) return false;
    out = std::move(entries_[at_++]);
    return true;
  }
  Reach reach() const override { return reach_; }

 private:
  std::vector<DirEntry> entries_;
  size_t at_ = 0;
  Reach reach_;
};

}  // namespace disklore
