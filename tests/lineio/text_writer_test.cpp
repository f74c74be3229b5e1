#include "lineio/text_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/memory_files.h"

namespace disklore::test {
namespace {

TEST(TextWriter, FormatsInTextModeWithCrLfAndFormFeedUnchanged) {
  MemoryFiles files;
  auto s = files.open("LIST.TXT", OpenMode::kWriteText);
  TextWriter out(*s);
  EXPECT_TRUE(out.printf("%-5s|%3d\n", "AB", 7));
  EXPECT_TRUE(out.write("\f x\n"));
  EXPECT_TRUE(out.write(""));
  std::string long_text(2000, 'z');  // past the writer's own small buffer
  EXPECT_TRUE(out.printf("[%s]", long_text.c_str()));
  EXPECT_FALSE(out.error());
  EXPECT_TRUE(s->close());
  EXPECT_EQ(*files.get("LIST.TXT"), "AB   |  7\r\n\f x\r\n[" + long_text + "]");
}

TEST(TextWriter, AFailedWriteSetsTheErrorUntilClearedAndNothingMoreGoesOut) {
  struct Case {
    const char* what;
    Fault fault;
    std::string left;  // what the file holds after the three writes
  };
  const Case cases[] = {
      {"the second write fails", {FileOp::kWrite, "L", 2}, "one\r\n"},
      {"the disk fills inside the second write", {FileOp::kWrite, "L", 1, 7}, "one\r\ntw"},
      {"the first write fails", {FileOp::kWrite, "L", 1}, ""},
  };
  for (const Case& c : cases) {
    MemoryFiles files;
    files.fail(c.fault);
    auto s = files.open("L", OpenMode::kWriteText);
    TextWriter out(*s);
    bool first = out.write("one\n");
    bool second = out.printf("%s\n", "two");
    EXPECT_FALSE(second) << c.what;
    EXPECT_TRUE(out.error()) << c.what;
    EXPECT_FALSE(out.write("three\n")) << c.what << ": the error stays";
    EXPECT_EQ(*files.get("L"), c.left) << c.what << (first ? "" : " (first failed)");
    out.clear_error();
    EXPECT_FALSE(out.error()) << c.what;
  }
}

}  // namespace
}  // namespace disklore::test
