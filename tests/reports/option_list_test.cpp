#include "reports/option_list.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace disklore::test {
namespace {

struct ListCase {
  const char* name;
  const char* line;
  std::vector<int32_t> numbers;
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(OptionListTest, ReadsTheNumbersItShould) {
  const ListCase& c = GetParam();
  NumberList n = read_option_list(c.line);
  std::vector<int32_t> got(n.value.begin(), n.value.begin() + n.count);
  EXPECT_EQ(got, c.numbers);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OptionListTest,
    ::testing::Values(
        ListCase{"one", "3", {3}}, ListCase{"zero", "0", {0}}, ListCase{"list", "1,3,5", {1, 3, 5}},
        ListCase{"blank_after_comma", "1, 3", {1, 3}},
        ListCase{"blank_before_comma", "1 ,3", {1, 3}}, ListCase{"leading_blanks", "   2", {2}},
        ListCase{"no_comma_stops", "1 3", {1}}, ListCase{"two_commas_stop", "1,,3", {1}},
        ListCase{"trailing_comma", "1,", {1}}, ListCase{"rest_ignored", "2X,3", {2}},
        ListCase{"signs", "-6,+3,-0", {-6, 3, 0}}, ListCase{"sign_alone_is_no_number", "-", {}},
        ListCase{"sign_then_blank_is_no_number", "1,- 2", {1}},
        ListCase{"letters_are_no_number", "ABC", {}},
        ListCase{"comma_first_is_no_number", ",1", {}}, ListCase{"blanks_only", "   ", {}},
        ListCase{"eight_read_ninth_ignored", "1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8}},
        ListCase{"leading_zeros", "007", {7}},
        ListCase{"too_large_stays_large", "99999999999999999999", {2147483647}},
        ListCase{"too_small_stays_small", "-99999999999", {-2147483647 - 1}},
        ListCase{"beyond_16_bits_stays", "65537", {65537}}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(ReadNumbers, OtherSeparatorAndFewerWanted) {
  NumberList n = read_numbers("12/31/85/7", '/', 3);
  ASSERT_EQ(n.count, 3);
  EXPECT_EQ(n.value[0], 12);
  EXPECT_EQ(n.value[1], 31);
  EXPECT_EQ(n.value[2], 85);
  EXPECT_EQ(read_numbers("12,31,85", '/', 3).count, 1);
}

}  // namespace
}  // namespace disklore::test
