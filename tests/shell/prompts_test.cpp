#include "shell/prompts/prompts.h"

#include <gtest/gtest.h>

#include "support/test_platform.h"

namespace disklore::test {
namespace {

TEST(Getname, PlaceholderCompiles) {
  TestPlatform t("ab<ret>");
  Text line = getname(t.ctx, 12);
  ASSERT_TRUE(line);
  EXPECT_EQ(*line, "AB");
}

}  // namespace
}  // namespace disklore::test
