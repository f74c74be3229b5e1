#include "indexing/name_list.h"

#include <optional>
#include <utility>

namespace disklore {

std::optional<NameList> NameList::make(CoreMeter& core) {
  return make(core, std::string());
}

std::optional<NameList> NameList::make(CoreMeter& core, std::string names) {
  names.push_back('\0');  // the closing empty name
  if (!core.take(names.size())) return std::nullopt;
  return NameList(core, std::move(names));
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

std::optional<NameTally> NameTally::make(CoreMeter& core) {
  if (!core.take(1)) return std::nullopt;
  return NameTally(core);
}

NameTally::NameTally(NameTally&& other) noexcept : core_(other.core_), bytes_(other.bytes_) {
  other.core_ = nullptr;
}

NameTally::~NameTally() {
  if (core_) core_->give(bytes_);
}

bool NameTally::append(std::string_view name) {
  if (!core_->take(name.size() + 1)) return false;
  bytes_ += name.size() + 1;
  return true;
}

}  // namespace disklore
