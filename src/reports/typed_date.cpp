#include "reports/typed_date.h"

#include "reports/option_list.h"

namespace disklore {

uint16_t typed_date(std::string_view answer, uint16_t open) {
  NumberList n = read_numbers(answer, '/', 3);
  if (n.count < 3) return open;
  int32_t month = n.value[0], day = n.value[1], year = n.value[2];
  if (year < 80) year = 80;
  // Unsigned arithmetic wraps as the 16-bit words of the packed date do,
  // whatever the numbers typed.
  uint32_t packed = static_cast<uint32_t>(year - 80) * 512u + static_cast<uint32_t>(month) * 32u +
                    static_cast<uint32_t>(day % 32);
  return static_cast<uint16_t>(packed);
}

}  // namespace disklore
