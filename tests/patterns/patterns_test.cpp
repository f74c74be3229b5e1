#include <gtest/gtest.h>

#include <string>

#include "patterns/fnparse.h"
#include "patterns/wildmatch.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

struct MatchCase {
  const char* pattern;
  const char* field;
  int result;
};

TEST(Wildmatch, WorkedResults) {
  const MatchCase cases[] = {
      {"*", "ANYTHING", 1},
      {"*", "", 1},
      {"AB*", "AB", 1},
      {"AB*", "ABC", 1},
      {"AB*", "ABXYZ", 1},
      {"AB*", "A", 0},
      {"A?C", "ABC", 1},
      {"A?C", "AXC", 1},
      {"A?C", "AC", 0},
      {"A?", "A", 1},
      {"A?", "AB", 1},
      {"A?", "ABC", 0},
      {"ABC", "ABC", 1},
      {"ABC", "AB", 0},
      {"ABC", "ABCD", 0},
      {"ABC", "abc", 0},
      {"", "", 1},
      {"", "A", 0},
      // A "?" at the end also stands for a missing character.
      {"DATA?", "DATA", 1},
      {"DATA?", "DATA1", 1},
      {"DATA?", "DATA12", 0},
      // Nothing after a "*" is looked at.
      {"A*XYZ", "AB", 1},
      {"??", "", 1},
      {"?B", "", 0},
      // Volume names carry their blanks.
      {"WORK", "WORK       ", 0},
      {"WORK*", "WORK       ", 1},
  };
  for (const MatchCase& c : cases)
    EXPECT_EQ(wildmatch(c.pattern, c.field), c.result)
        << "pattern \"" << c.pattern << "\" field \"" << c.field << "\"";
}

TEST(Wildmatch, AbsentPatternOrFieldNeverMatches) {
  EXPECT_EQ(wildmatch(nullptr, "A"), 0);
  EXPECT_EQ(wildmatch("*", nullptr), 0);
  EXPECT_EQ(wildmatch(nullptr, nullptr), 0);
}

struct ParseCase {
  const char* keys;
  const char* name;
  const char* ext;
};

TEST(Fnparse, TypedSpecifications) {
  const ParseCase cases[] = {
      {"*.*", "*", "*"},         {"*", "*", ""},
      {"*.COM", "*", "COM"},     {"A*B.X*Y", "A*", "X*"},
      {"???.BAS", "???", "BAS"}, {"LONGFILENAME", "LONGFILE", ""},
      {".TXT", "", "TXT"},       {"a*xyz.t*q", "A*", "T*"},
      {"readme", "README", ""},  {"ABCDEFGHI.TX", "ABCDEFGH", "TX"},
      {"A.BCDE", "A", "BCD"},    {"A.B.C", "A", "B.C"},
      {"A.", "A", ""},
  };
  for (const ParseCase& c : cases) {
    TestPlatform t(std::string(c.keys) + "<ret>");
    std::string name = "untouched", ext = "untouched";
    EXPECT_EQ(fnparse(t.ctx, &name, &ext), 0) << c.keys;
    EXPECT_EQ(name, c.name) << c.keys;
    EXPECT_EQ(ext, c.ext) << c.keys;
    EXPECT_EQ(t.core.used(), 0u) << c.keys;
  }
}

TEST(Fnparse, EmptyLineGivesOneAndLeavesDestinations) {
  TestPlatform t("<ret>");
  std::string name = "N", ext = "E";
  EXPECT_EQ(fnparse(t.ctx, &name, &ext), 1);
  EXPECT_EQ(name, "N");
  EXPECT_EQ(ext, "E");
  EXPECT_EQ(t.out(), "\n");
}

TEST(Fnparse, OutOfCoreForEitherPattern) {
  // The line takes 13 bytes, the name pattern 9, the extension pattern 4:
  // a budget of 13 fails the first buffer, one of 22 the second.
  for (size_t budget : {13u, 22u}) {
    TestPlatform t("*.*<ret>");
    t.core.set_budget(budget);
    std::string name = "N", ext = "E";
    EXPECT_EQ(fnparse(t.ctx, &name, &ext), 1) << budget;
    EXPECT_EQ(t.out(), "\x1b[K*.*\n\aOut of core in fnparse\n") << budget;
    EXPECT_EQ(name, "N");
    EXPECT_EQ(ext, "E");
    EXPECT_EQ(t.core.used(), 0u) << "nothing is left allocated";
  }
  TestPlatform t("*.*<ret>");
  t.core.set_budget(26);
  std::string name, ext;
  EXPECT_EQ(fnparse(t.ctx, &name, &ext), 0);
}

}  // namespace
}  // namespace disklore::test
