#pragma once
// A date answer of the selection dialogue ("MM/DD/YY") as a DOS packed
// date, the form file dates are kept and compared in.

#include <cstdint>
#include <string_view>

namespace disklore {

// The packed date before which no file is dated and after which none is:
// the bounds a date criterion holds when its answer gives no date.
inline constexpr uint16_t kNoEarliestDate = 0;
inline constexpr uint16_t kNoLatestDate = 0xFFFF;

// Month, day and year read as "%d/%d/%d"; a year below 80 counts as 80 and
// two digits stand for 1980 to 1999 (100 for 2000, up to 207 for 2107).
// The packed word is (year - 80) * 512 + month * 32 + day % 32 in 16-bit
// unsigned arithmetic, the month taken as typed. An answer that does not
// read as three numbers (an empty one too) gives `open`, the bound that
// leaves that end of the range open.
uint16_t typed_date(std::string_view answer, uint16_t open);

}  // namespace disklore
