#include "storage/setdrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // A digit, a blank and an extended key are no letters. An extended key is
  // taken whole: its scan code never comes back as a typed letter (F7 as
  // A, the down arrow as P) to choose a drive nobody asked for.
  struct Case {
    const char* keys;
    std::vector<std::string> refused;  // the echo of each key refused
    const char* typed;                 // the letter taken, as echoed
    const char* drive;
  };
  const Case cases[] = {
      {"1 z", {"1", " "}, "z", "Z:\\"},      {"<f1>z", {""}, "z", "Z:\\"},
      {"<f7>b", {""}, "b", "B:\\"},          {"<down>C", {""}, "C", "C:\\"},
      {"<up><f12>d", {"", ""}, "d", "D:\\"},
  };
  for (const Case& c : cases) {
    TestPlatform t(c.keys);
    setdrive(t.ctx);
    EXPECT_EQ(t.ctx.settings.idxdrive, c.drive) << c.keys;
    EXPECT_EQ(t.ctx.settings.idxpattern, std::string(c.drive) + "*.*") << c.keys;
    std::string want;
    for (const std::string& echo : c.refused) want += kQuestion + echo + "\nMust be a letter\n";
    want += kQuestion + std::string(c.typed) + kNote;
    EXPECT_EQ(t.out(), want) << c.keys;
    EXPECT_EQ(t.console.keys_left(), 0u) << c.keys;
  }
}

}  // namespace
}  // namespace disklore::test
