#include "indexing/name_list.h"

#include <optional>

namespace disklore {

std::optional<NameList> NameList::make(CoreMeter& core) {
  if (!core.take(1)) return std::nullopt;
  return NameList(core);
}

NameList::NameList(NameList&& other) noexcept
    : core_(other.core_), block_(std::move(other.block_)) {
  other.core_ = nullptr;
}

NameList::~NameList() {
  if (core_) core_->give(block_.size());
}

bool NameList::append(std::string_view name) {
  if (!core_->take(name.size() + 1)) return false;
  // The new name goes in place of the closing empty name, which follows it.
  block_.pop_back();
  block_.append(name);
  block_.push_back('\0');
  block_.push_back('\0');
  return true;
}

}  // namespace disklore
