#pragma once
// The date and time of the machine, local time.

#include <cstdint>

namespace disklore {

struct DateTime {
  uint16_t year = 1980;  // four digits
  uint8_t month = 1, day = 1;
  uint8_t hour = 0, minute = 0, second = 0;
};

// DOS packed forms, as in a directory entry.
constexpr uint16_t pack_date(uint16_t year, unsigned month, unsigned day) {
  return static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
}
constexpr uint16_t pack_time(unsigned hour, unsigned minute, unsigned second) {
  return static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
};

}  // namespace disklore
