#include "platform/core_meter.h"

#include <algorithm>

namespace disklore {

uint16_t CoreMeter::core_left() const {
  size_t left = used_ < budget_ ? budget_ - used_ : 0;
  return static_cast<uint16_t>(std::min<size_t>(left, kCap));
}

}  // namespace disklore
