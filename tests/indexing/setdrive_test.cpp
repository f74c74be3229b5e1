#include "indexing/setdrive.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace disklore::test {
namespace {

const char kQuestion[] = "Which disk drive will be used for diskettes to be indexed? ";
const char kNote[] =
    "\n\nNote: this does not change the logged drive\n"
    "(the drive used for Get/Write if not explicitly specified).\n";

TEST(Setdrive, LowerCaseLetterBecomesTheDrive) {
  TestPlatform t("b");
  setdrive(t.ctx);
  EXPECT_EQ(t.ctx.settings.idxdrive, "B:\\");
  EXPECT_EQ(t.ctx.settings.idxpattern, "B:\\*.*");
  EXPECT_EQ(t.out(), std::string(kQuestion) + "b" + kNote);
}

TEST(Setdrive, AsksAgainUntilALetter) {
  // A digit, a blank and an extended key (0, then its scan code ';') are no
  // letters.
  TestPlatform t("1 <f1>z");
  setdrive(t.ctx);
  EXPECT_EQ(t.ctx.settings.idxdrive, "Z:\\");
  EXPECT_EQ(t.ctx.settings.idxpattern, "Z:\\*.*");
  const std::string again = "\nMust be a letter\n";
  EXPECT_EQ(t.out(), std::string(kQuestion) + "1" + again + kQuestion + " " + again + kQuestion +
                         again + kQuestion + ";" + again + kQuestion + "z" + kNote);
}

}  // namespace
}  // namespace disklore::test
