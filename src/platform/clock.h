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

// The fields of a packed date and time, as the listings print them.
constexpr unsigned date_day(uint16_t date) {
  return date & 0x1F;
}
constexpr unsigned date_month(uint16_t date) {
  return (date >> 5) & 0x0F;
}
constexpr unsigned date_year(uint16_t date) {
  return 1980 + (date >> 9);
}  // four digits
constexpr unsigned time_hours(uint16_t time) {
  return time >> 11;
}
constexpr unsigned time_minutes(uint16_t time) {
  return (time >> 5) & 0x3F;
}
constexpr unsigned time_seconds(uint16_t time) {
  return 2 * (time & 0x1F);
}

// The days of month m (1..12) of year y in the Gregorian calendar.
constexpr int days_in_month(int y, int m) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
};

}  // namespace disklore
