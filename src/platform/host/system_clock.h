#pragma once
// The machine's clock, local time.
//
// For whole-program tests the date can be fixed without touching the
// machine: when the environment variable DISKLORE_TODAY holds a date
// YYYY-MM-DD, that is the date (the time of day stays the real one). It is
// read once, at construction, and only when set; anything that is not a
// valid date is ignored. (Running under faketime works as well.)

#include <optional>

#include "platform/clock.h"

namespace disklore {

class SystemClock : public Clock {
 public:
  SystemClock();
  DateTime now() override;

 private:
  struct Date {
    uint16_t year;
    uint8_t month, day;
  };
  std::optional<Date> fixed_;
};

}  // namespace disklore
