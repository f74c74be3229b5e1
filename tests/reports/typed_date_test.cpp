#include "reports/typed_date.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/clock.h"

namespace disklore::test {
namespace {

struct DateCase {
  const char* name;
  const char* answer;
  uint16_t open;
  uint16_t packed;
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.name;
}

class TypedDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(TypedDateTest, PacksTheAnswer) {
  const DateCase& c = GetParam();
  EXPECT_EQ(typed_date(c.answer, c.open), c.packed);
}

constexpr uint16_t kOpen = 0xABCD;  // stands for either open bound

INSTANTIATE_TEST_SUITE_P(
    Answers, TypedDateTest,
    ::testing::Values(
        DateCase{"new_year_85", "1/1/85", kOpen, pack_date(1985, 1, 1)},
        DateCase{"new_years_eve_85", "12/31/85", kOpen, pack_date(1985, 12, 31)},
        DateCase{"leading_zeros", "07/04/90", kOpen, pack_date(1990, 7, 4)},
        DateCase{"blanks_around", " 7 / 4 / 90", kOpen, pack_date(1990, 7, 4)},
        DateCase{"year_below_80_is_80", "3/2/05", kOpen, pack_date(1980, 3, 2)},
        DateCase{"negative_year_is_80", "3/2/-1", kOpen, pack_date(1980, 3, 2)},
        DateCase{"year_100_is_2000", "1/1/100", kOpen, pack_date(2000, 1, 1)},
        DateCase{"year_207_is_2107", "12/31/207", kOpen, pack_date(2107, 12, 31)},
        DateCase{"day_taken_modulo_32", "1/33/85", kOpen, pack_date(1985, 1, 1)},
        DateCase{"month_as_typed", "15/1/85", kOpen, pack_date(1985, 15, 1)},
        // Beyond the fields the word wraps as 16 bits do.
        DateCase{"month_16_runs_into_the_year", "16/1/85", kOpen, pack_date(1986, 0, 1)},
        DateCase{"year_208_wraps", "1/1/208", kOpen, static_cast<uint16_t>(1 * 32 + 1)},
        DateCase{"four_digit_year_wraps", "1/1/1985", kOpen,
                 static_cast<uint16_t>((1985u - 80u) * 512u + 33u)},
        DateCase{"huge_numbers", "99999999999/99999999999/99999999999", kOpen,
                 static_cast<uint16_t>((2147483647u - 80u) * 512u + 2147483647u * 32u + 31u)},
        DateCase{"negative_month_and_day", "-1/-1/85", kOpen,
                 static_cast<uint16_t>(5u * 512u - 32u - 1u)},
        DateCase{"empty_is_open", "", kOpen, kOpen},
        DateCase{"two_numbers_are_open", "12/31", kOpen, kOpen},
        DateCase{"other_separator_is_open", "12-31-85", kOpen, kOpen},
        DateCase{"letters_are_open", "JAN 1 85", kOpen, kOpen}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace disklore::test
