#include "platform/core_meter.h"

#include <algorithm>

namespace disklore {

bool CoreMeter::take(size_t n) {
  if (n > budget_ || used_ > budget_ - n) return false;
  used_ += n;
  return true;
}

void CoreMeter::give(size_t n) {
  used_ -= std::min(n, used_);
}

uint16_t CoreMeter::core_left() const {
  size_t left = used_ < budget_ ? budget_ - used_ : 0;
  return static_cast<uint16_t>(std::min<size_t>(left, kCap));
}

}  // namespace disklore
