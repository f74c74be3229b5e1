#include <gtest/gtest.h>

#include <string>

#include "shell/program.h"
#include "support/test_platform.h"

namespace disklore::test {
namespace {

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Instructions, ThreePagesEachClearedAndTurnedByAKey) {
  TestPlatform t("abc");
  instructions(t.ctx);
  const std::string& out = t.out();
  EXPECT_TRUE(
      out.starts_with("\x1b[2J                       Instructions for DISKLORE\n\n"
                      "You must have DOS level 2.0 or higher to use this program.  In "
                      "fact, you\n"));
  EXPECT_NE(out.find("made.\n\nHit any key to continue...\x1b[2J                       If you "
                     "have problems\n\n"),
            std::string::npos);
  EXPECT_NE(out.find("550 series with video board).\n\nHit any key to continue...\x1b[2J      "
                     "                   And now the commercial\n\n"),
            std::string::npos);
  EXPECT_TRUE(out.ends_with("\n\nHit any key to continue...\x1b[2J"));
  EXPECT_EQ(count(out, "\x1b[2J"), 4u);
  EXPECT_EQ(t.console.keys_left(), 0u);
}

TEST(Instructions, EveryLineFitsTheScreen) {
  TestPlatform t("abc");
  instructions(t.ctx);
  size_t start = 0;
  for (size_t nl = t.out().find('\n'); nl != std::string::npos;
       start = nl + 1, nl = t.out().find('\n', start))
    EXPECT_LE(nl - start, 80u) << t.out().substr(start, nl - start);
}

TEST(Instructions, AnExtendedKeyTurnsTwoPages) {
  TestPlatform t("<f1>x");  // 0 turns page 1, the scan code page 2, x page 3
  instructions(t.ctx);
  EXPECT_EQ(count(t.out(), "Hit any key to continue..."), 3u);
  EXPECT_EQ(t.console.keys_left(), 0u);
}

TEST(Instructions, OfferedAtStartUp) {
  TestPlatform t("yabcnnqy");  // the configuration dialogue answered N, N
  EXPECT_EQ(run_program(t.ctx), 0);
  EXPECT_NE(t.out().find("Do you want instructions (Y/N)? y\n\x1b[2J                       "
                         "Instructions"),
            std::string::npos);
}

}  // namespace
}  // namespace disklore::test
