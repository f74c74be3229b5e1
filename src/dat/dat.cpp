#include "dat/dat.h"

#include <cstring>

namespace disklore::dat {

NameRef NameBlocks::add(std::string_view name) {
  if (name.empty()) return {};
  // Names are at most kLongestName bytes, far below a block: a name that
  // does not fit the rest of the last block begins the next.
  if (used_ + name.size() > kBlock) {
    blocks_.push_back(std::make_unique<char[]>(kBlock));
    used_ = 0;
  }
  std::memcpy(blocks_.back().get() + used_, name.data(), name.size());
  NameRef ref{static_cast<uint32_t>((blocks_.size() - 1) * kBlock + used_),
              static_cast<uint16_t>(name.size())};
  used_ += name.size();
  return ref;
}

uint32_t NameBlocks::take(NameBlocks&& other) {
  const auto shift = static_cast<uint32_t>(blocks_.size() * kBlock);
  for (std::unique_ptr<char[]>& b : other.blocks_) blocks_.push_back(std::move(b));
  other.blocks_.clear();
  other.used_ = kBlock;
  // A name added later begins a block of its own.
  used_ = kBlock;
  return shift;
}

std::string_view NameBlocks::get(NameRef ref) const {
  if (ref.length == 0) return {};
  return {blocks_[ref.at / kBlock].get() + ref.at % kBlock, ref.length};
}

}  // namespace disklore::dat
