// The names of directory slots that cannot stand in a path, byte by byte:
// control bytes, the separators and the wildcards anywhere in the eleven,
// a blank first byte; and the first byte 0x05, which stands for 0xE5.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/host/fat/dir_entry.h"

namespace disklore {
namespace {

struct NameCase {
  std::string name11;
  bool unusable;
};

class FatSlotName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FatSlotName, UnusableNamesAreKnown) {
  std::array<uint8_t, 32> slot{};
  ASSERT_EQ(GetParam().name11.size(), 11u);
  std::memcpy(slot.data(), GetParam().name11.data(), 11);
  EXPECT_EQ(fat::has_unusable_name(slot.data()), GetParam().unusable);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, FatSlotName,
    ::testing::Values(NameCase{"README  TXT", false}, NameCase{"A       B  ", false},
                      NameCase{std::string("\x05OLD    TXT", 11), false},  // 0xE5 OLD.TXT
                      NameCase{"\x8e"
                               "BC     TXT",
                               false},  // a CP437 letter
                      NameCase{"?EADME  TXT", true}, NameCase{"READ*E  TXT", true},
                      NameCase{"README  TX/", true}, NameCase{"READ\\E  TXT", true},
                      NameCase{std::string("\x01"
                                           "EADME  TXT",
                                           11),
                               true},
                      NameCase{std::string("README\x1f TXT", 11), true},
                      NameCase{std::string("README  \x00XT", 11), true},
                      NameCase{" EADME  TXT", true}));

}  // namespace
}  // namespace disklore
