#include "lineio/stream_io.h"

#include <gtest/gtest.h>

#include "support/memory_files.h"

namespace disklore::test {
namespace {

struct Lines {
  explicit Lines(std::string bytes) {
    files.put("F", std::move(bytes));
    stream = files.open("F", OpenMode::kReadBinary);
  }
  MemoryFiles files;
  std::unique_ptr<Stream> stream;
};

TEST(Getln, LinesEndAtLfAndLongOnesAreCut) {
  struct Step {
    size_t size;
    bool ok;
    std::string line;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"plain lines", "AB\nC\n", {{10, true, "AB"}, {10, true, "C"}, {10, false, ""}}},
      {"empty line", "\n", {{10, true, ""}}},
      {"bit 7 cleared", "\xC1\xC2\n", {{10, true, "AB"}}},
      {"8Ah ends a line",
       "A\x8A"
       "B\n",
       {{10, true, "A"}, {10, true, "B"}}},
      {"last line without LF fails", "AB", {{10, false, "AB"}}},
      {"size bytes without LF: size-1 kept, the next byte lost",
       "ABCDEF\n",
       {{4, true, "ABC"}, {10, true, "EF"}}},
      {"LF as the size-th byte", "ABC\nD\n", {{4, true, "ABC"}, {4, true, "D"}}},
      {"empty stream", "", {{10, false, ""}}},
  };
  for (const Case& c : cases) {
    Lines l(c.bytes);
    Reader in(*l.stream);
    for (const Step& s : c.steps) {
      std::string line;
      EXPECT_EQ(getln(in, s.size, &line), s.ok) << c.what;
      EXPECT_EQ(line, s.line) << c.what;
    }
  }
}

TEST(Words, LowByteFirstAndFFFFIsTheFailureValue) {
  Lines l(std::string("\x34\x12\xFF\xFF\x01", 5));
  Reader in(*l.stream);
  EXPECT_EQ(get_word(in), 0x1234);
  EXPECT_EQ(get_word(in), kBadWord);
  EXPECT_EQ(get_word(in), kBadWord);  // one byte left: the end

  MemoryFiles files;
  auto out = files.open("W", OpenMode::kWriteBinary);
  {
    Writer w(*out);
    EXPECT_TRUE(put_word(0x1234, w));
    EXPECT_FALSE(put_word(0xFFFF, w));  // written, but reported as failed
    EXPECT_TRUE(w.drain());
  }
  EXPECT_EQ(*files.get("W"), std::string("\x34\x12\xFF\xFF", 4));
}

TEST(Putln, TextAndOneLfOrMinusOne) {
  MemoryFiles files;
  auto out = files.open("W", OpenMode::kWriteBinary);
  Writer w(*out);
  EXPECT_EQ(putln("caf\xE9", w), 0);
  EXPECT_EQ(putln("", w), 0);
  ASSERT_TRUE(w.drain());
  EXPECT_EQ(*files.get("W"), "caf\xE9\n\n");

  files.fail({FileOp::kWrite, "FULL", 1, 3});
  auto full = files.open("FULL", OpenMode::kWriteBinary);
  Writer fw(*full);
  EXPECT_EQ(putln("ABCDEF", fw), 0);  // still in the buffer
  EXPECT_FALSE(fw.drain());
  EXPECT_EQ(putln("G", fw), -1);  // the writer stays failed
  EXPECT_EQ(*files.get("FULL"), "ABC");
}

}  // namespace
}  // namespace disklore::test
