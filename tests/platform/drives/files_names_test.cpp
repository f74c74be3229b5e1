#include "platform/host/drives/typed_names.h"

#include <gtest/gtest.h>

namespace disklore {
namespace {

TEST(TypedNames, DevicesDrivesAndPaths) {
  struct {
    const char* typed;
    std::optional<TypedName> parsed;
  } cases[] = {
      {"DISKLORE.DIR", TypedName{Device::kNone, 'C', "\\DISKLORE.DIR"}},
      {"OLD", TypedName{Device::kNone, 'C', "\\OLD"}},
      {"B:DISKLORE.DIR", TypedName{Device::kNone, 'B', "\\DISKLORE.DIR"}},
      {"b:\\cat\\work.dir", TypedName{Device::kNone, 'B', "\\cat\\work.dir"}},
      {"B:/CAT/WORK.DIR", TypedName{Device::kNone, 'B', "\\CAT\\WORK.DIR"}},
      {"\\CAT\\WORK.DIR", TypedName{Device::kNone, 'C', "\\CAT\\WORK.DIR"}},
      {"CAT\\WORK.DIR", TypedName{Device::kNone, 'C', "\\CAT\\WORK.DIR"}},
      {"B:", TypedName{Device::kNone, 'B', "\\"}},
      {"CON", TypedName{Device::kCon, 0, ""}},
      {"CON:", TypedName{Device::kCon, 0, ""}},
      {"con:", TypedName{Device::kCon, 0, ""}},
      {"PRN:", TypedName{Device::kPrn, 0, ""}},
      {"PRN", TypedName{Device::kPrn, 0, ""}},
      {"LPT1:", TypedName{Device::kPrn, 0, ""}},
      {"NUL", TypedName{Device::kNul, 0, ""}},
      {"nul:", TypedName{Device::kNul, 0, ""}},
      {"AUX", TypedName{Device::kReserved, 0, ""}},
      {"COM1:", TypedName{Device::kReserved, 0, ""}},
      {"CLOCK$", TypedName{Device::kReserved, 0, ""}},
      // A device by the base of the last part, on any drive, in any
      // directory, whatever the extension: a name completed with .DIR, or
      // the temporary .$$$ made from it, is still the device.
      {"NUL.DIR", TypedName{Device::kNul, 0, ""}},
      {"B:\\CAT\\NUL.$$$", TypedName{Device::kNul, 0, ""}},
      {"PRN.TXT", TypedName{Device::kPrn, 0, ""}},
      {"B:PRN", TypedName{Device::kPrn, 0, ""}},
      {"c:/x/con.lst", TypedName{Device::kCon, 0, ""}},
      {"CON::", TypedName{Device::kCon, 0, ""}},
      {"CONFIG", TypedName{Device::kNone, 'C', "\\CONFIG"}},
      {"NULL.DIR", TypedName{Device::kNone, 'C', "\\NULL.DIR"}},
      {"\\NUL\\X.DIR", TypedName{Device::kNone, 'C', "\\NUL\\X.DIR"}},
      {"1:NUL", std::nullopt},
      {"", std::nullopt},
      {"1:X", std::nullopt},
      {"A:B:C", std::nullopt},
  };
  for (const auto& c : cases) {
    std::optional<TypedName> t = parse_typed_name(c.typed);
    ASSERT_EQ(t.has_value(), c.parsed.has_value()) << c.typed;
    if (!t) continue;
    EXPECT_EQ(t->device, c.parsed->device) << c.typed;
    EXPECT_EQ(t->drive, c.parsed->drive) << c.typed;
    EXPECT_EQ(t->path, c.parsed->path) << c.typed;
  }
  EXPECT_FALSE(parse_typed_name(std::string_view("A\0B", 3)));
  EXPECT_EQ(parse_typed_name("X.DIR", 'D')->drive, 'D');
}

}  // namespace
}  // namespace disklore
