#include "lineio/stream_io.h"

#include <gtest/gtest.h>

#include <iterator>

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

struct GetlnStep {
  size_t size;
  bool ok;
  std::string line;
};
struct GetlnCase {
  const char* what;
  std::string bytes;
  std::vector<GetlnStep> steps;
};

const GetlnCase kGetlnCases[] = {
    {"plain lines", "AB\nC\n", {{10, true, "AB"}, {10, true, "C"}, {10, false, ""}}},
    {"empty line", "\n", {{10, true, ""}}},
    {"bit 7 cleared", "\xC1\xC2\n", {{10, true, "AB"}}},
    {"8Ah ends a line",
     "A\x8A"
     "B\n",
     {{10, true, "A"}, {10, true, "B"}}},
    {"8Ah before an LF ends it first",
     "AB\x8A"
     "C\nD\n",
     {{10, true, "AB"}, {10, true, "C"}, {10, true, "D"}}},
    {"last line without LF fails", "AB", {{10, false, "AB"}}},
    {"size bytes without LF: size-1 kept, the next byte lost",
     "ABCDEF\n",
     {{4, true, "ABC"}, {10, true, "EF"}}},
    {"LF as the size-th byte", "ABC\nD\n", {{4, true, "ABC"}, {4, true, "D"}}},
    {"8Ah as the size-th byte",
     "ABC\x8A"
     "D\n",
     {{4, true, "ABC"}, {4, true, "D"}}},
    {"bit 7 cleared up to the cut", "\xC1\xC2\xC3\xC4\n", {{3, true, "AB"}, {3, true, "D"}}},
    {"size 1 keeps nothing and loses a byte", "AB\n", {{1, true, ""}, {10, true, "B"}}},
    {"size 0 reads nothing", "A\n", {{0, true, ""}, {10, true, "A"}}},
    {"empty stream", "", {{10, false, ""}}},
};

// The database's texts: every byte kept, only an LF ends a line.
const std::string kAllButLf = [] {
  std::string s;
  for (int b = 0; b < 256; ++b)
    if (b != '\n') s.push_back(static_cast<char>(b));
  return s;
}();
const GetlnCase kGetln8Cases[] = {
    {"plain lines", "AB\nC\n", {{10, true, "AB"}, {10, true, "C"}, {10, false, ""}}},
    {"bit 7 kept", "\xC1\xC2\n", {{10, true, "\xC1\xC2"}}},
    {"8Ah is a character",
     "A\x8A"
     "B\nC\n",
     {{10, true,
       "A\x8A"
       "B"},
      {10, true, "C"}}},
    {"every byte but LF", kAllButLf + "\nC\n", {{256, true, kAllButLf}, {10, true, "C"}}},
    {"last line without LF fails", "A\x8A", {{10, false, "A\x8A"}}},
    {"size bytes without LF: size-1 kept, the next byte lost",
     "\xC1\xC2\xC3\xC4\n",
     {{3, true, "\xC1\xC2"}, {3, true, "\xC4"}}},
    {"8Ah as the size-th byte is lost as any byte is",
     "ABC\x8A"
     "D\n",
     {{4, true, "ABC"}, {4, true, "D"}}},
    {"empty stream", "", {{10, false, ""}}},
};

using LineReader = bool (*)(Reader&, size_t, std::string*);
struct LineReading {
  const char* name;
  LineReader read;
  const GetlnCase* begin;
  const GetlnCase* end;
};
const LineReading kReadings[] = {
    {"getln", getln, std::begin(kGetlnCases), std::end(kGetlnCases)},
    {"getln8", getln8, std::begin(kGetln8Cases), std::end(kGetln8Cases)},
};

void run_getln(const LineReading& r, const GetlnCase& c, Reader& in, const std::string& where) {
  for (const GetlnStep& s : c.steps) {
    std::string line;
    EXPECT_EQ(r.read(in, s.size, &line), s.ok) << r.name << ": " << c.what << where;
    EXPECT_EQ(line, s.line) << r.name << ": " << c.what << where;
  }
}

TEST(Getln, LinesEndAtLfAndLongOnesAreCut) {
  for (const LineReading& r : kReadings) {
    for (const GetlnCase* c = r.begin; c != r.end; ++c) {
      Lines l(c->bytes);
      Reader in(*l.stream);
      run_getln(r, *c, in, "");
    }
  }
}

// The same lines read across a refill of the stream buffer: each case
// starts a few bytes before the end of the first buffer, so that a line,
// its end or its cut falls on either side.
TEST(Getln, LinesAcrossABufferRefill) {
  for (const LineReading& r : kReadings) {
    for (const GetlnCase* c = r.begin; c != r.end; ++c) {
      for (size_t before_end : {1, 2, 3, 4, 5}) {
        const std::string filler(kStreamBuffer - before_end, 'z');
        Lines l(filler + c->bytes);
        Reader in(*l.stream);
        std::string skipped(filler.size(), '\0');
        ASSERT_EQ(in.read(skipped.data(), skipped.size()), filler.size());
        run_getln(r, *c, in,
                  ", starting " + std::to_string(before_end) + " bytes before the refill");
      }
    }
  }
}

// A line longer than the buffer comes whole, bit 7 cleared, when the size
// lets it; the next line follows.
TEST(Getln, ALineLongerThanTheBuffer) {
  std::string text(kStreamBuffer * 2 + 10, '\xE1');
  Lines l(text + "\nB\n");
  Reader in(*l.stream);
  std::string line;
  ASSERT_TRUE(getln(in, text.size() + 1, &line));
  EXPECT_EQ(line, std::string(text.size(), 'a'));
  ASSERT_TRUE(getln(in, 10, &line));
  EXPECT_EQ(line, "B");
}

TEST(Getln8, ALineLongerThanTheBufferKeepsBitSeven) {
  std::string text(kStreamBuffer * 2 + 10, '\x8A');
  Lines l(text + "\nB\n");
  Reader in(*l.stream);
  std::string line;
  ASSERT_TRUE(getln8(in, text.size() + 1, &line));
  EXPECT_EQ(line, text);
  ASSERT_TRUE(getln8(in, 10, &line));
  EXPECT_EQ(line, "B");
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

// A word, a fixed block and a byte taken from the buffer and across its
// refill alike; at the end each read finds the end, and keeps finding it.
TEST(Reader, WordsBlocksAndBytesAcrossABufferRefill) {
  const std::string block = "0123456789012345678901234";
  for (size_t before_end : {0, 1, 2, 3, 20, 26, 27, 28}) {
    SCOPED_TRACE(before_end);
    const std::string filler(kStreamBuffer - before_end, 'z');
    Lines l(filler + "\x34\x12" + block + "C");
    Reader in(*l.stream);
    std::string skipped(filler.size(), '\0');
    ASSERT_EQ(in.read(skipped.data(), skipped.size()), filler.size());
    EXPECT_EQ(get_word(in), 0x1234);
    std::string got(block.size(), '\0');
    EXPECT_EQ(in.read(got.data(), got.size()), block.size());
    EXPECT_EQ(got, block);
    EXPECT_EQ(in.getc(), 'C');
    EXPECT_EQ(in.getc(), -1);
    EXPECT_EQ(in.read(got.data(), 2), 0u);
    EXPECT_EQ(get_word(in), kBadWord);
    EXPECT_TRUE(in.buffered().empty());
  }
  Lines short_block("ABC");
  Reader in(*short_block.stream);
  char got[25];
  EXPECT_EQ(in.read(got, sizeof got), 3u) << "fewer only at the end of the file";
}

// Writes of every size fill the buffer and go out in order, a write that
// does not fit the buffer's rest included.
TEST(Writer, WritesAcrossTheBufferGoOutInOrder) {
  MemoryFiles files;
  auto out = files.open("W", OpenMode::kWriteBinary);
  std::string want;
  {
    Writer w(*out);
    for (size_t n = 0; want.size() < kStreamBuffer * 3; n = (n + 7) % 300) {
      std::string piece(n, static_cast<char>('a' + want.size() % 26));
      ASSERT_TRUE(w.write(piece.data(), piece.size()));
      want += piece;
    }
    std::string big(kStreamBuffer + 5, 'B');
    ASSERT_TRUE(w.write(big.data(), big.size()));
    want += big;
    ASSERT_TRUE(w.drain());
  }
  EXPECT_EQ(*files.get("W"), want);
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
