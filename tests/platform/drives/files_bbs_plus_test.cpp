// A FILES.BBS line that begins with "+" in its first column goes on with
// the text of the file above it, as one that begins with "|" does: the
// "+" a marker, no file of its own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/host/drives/description_files.h"

namespace disklore {
namespace {

TEST(FilesBbsPlus, APlusInTheFirstColumnGoesOnWithTheTextAbove) {
  const Descriptions d = parse_files_bbs(
      "GAME.ZIP  12,345  03-05-94  A game\r\n"
      "+of skill\r\n"
      "+ for two\r\n"
      "DEMO.ZIP  A demo\r\n"
      "+of it\r\n");
  const std::map<std::string, std::string> got(d.begin(), d.end());
  const std::map<std::string, std::string> want = {
      {"GAME.ZIP", "A game of skill for two"},
      {"DEMO.ZIP", "A demo of it"},
  };
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace disklore
