#include "platform/host/system_clock.h"

#include <time.h>

#include <cstdlib>
#include <cstring>

namespace disklore {

namespace {

// "YYYY-MM-DD" with a real calendar date; false for anything else.
bool parse_date(const char* s, int& y, int& m, int& d) {
  if (std::strlen(s) != 10 || s[4] != '-' || s[7] != '-') return false;
  int v[3] = {0, 0, 0};
  const int at[3] = {0, 5, 8}, len[3] = {4, 2, 2};
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < len[f]; ++i) {
      char c = s[at[f] + i];
      if (c < '0' || c > '9') return false;
      v[f] = v[f] * 10 + (c - '0');
    }
  }
  y = v[0];
  m = v[1];
  d = v[2];
  return y >= 1 && m >= 1 && m <= 12 && d >= 1 && d <= days_in_month(y, m);
}

}  // namespace

SystemClock::SystemClock() {
  const char* s = std::getenv("DISKLORE_TODAY");
  int y = 0, m = 0, d = 0;
  if (s && parse_date(s, y, m, d))
    fixed_ = Date{static_cast<uint16_t>(y), static_cast<uint8_t>(m), static_cast<uint8_t>(d)};
}

DateTime SystemClock::now() {
  time_t t = time(nullptr);
  struct tm tm {};
  localtime_r(&t, &tm);
  DateTime dt;
  dt.year = static_cast<uint16_t>(tm.tm_year + 1900);
  dt.month = static_cast<uint8_t>(tm.tm_mon + 1);
  dt.day = static_cast<uint8_t>(tm.tm_mday);
  dt.hour = static_cast<uint8_t>(tm.tm_hour);
  dt.minute = static_cast<uint8_t>(tm.tm_min);
  dt.second = static_cast<uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec);  // a leap second
  if (fixed_) {
    dt.year = fixed_->year;
    dt.month = fixed_->month;
    dt.day = fixed_->day;
  }
  return dt;
}

}  // namespace disklore
