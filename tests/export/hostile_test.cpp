// A catalogue whose names, paths, comments and categories hold commas,
// quotes, line ends, control bytes and high bytes, exported by the real
// program and read back by Python's csv and json modules
// (tests/export/read_back.py, which knows the bytes and checks every field).

#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "export/export_text.h"
#include "export/run_tool.h"

namespace disklore::test {
namespace {

void build_hostile(Context& ctx) {
  add_disk(ctx, "A,\"B\x1b[2J\xe9 \n", 0, 0, 1, 1, pack_date(1991, 3, 15), 'N');
  add_disk(ctx, "PLAIN      ", 0, 0, 1, 0, pack_date(1991, 3, 15), 'N');
  add_subdir(ctx, "\\A,B\"C", 0);
  const std::string name = "N,\"\r\n\x07\x82\x7f", ext = "\t,\xe1";
  const uint16_t d = pack_date(1991, 3, 15), t = pack_time(10, 20, 30);
  add_file(ctx, {name, ext, d, t, 5, 0, 1, "say \"hi\", then\r\x1b[31mred\x01", "caf\x82"});
  add_file(ctx, {name, ext, d, t, 5, 1, 0, std::string_view("a\0b", 3), std::nullopt});
}

TEST(Hostile, PythonReadsBackEveryFieldAsTheCatalogueHoldsIt) {
  TestPlatform t;
  t.make_tables();
  build_hostile(t.ctx);
  Scratch dir;
  dir.put("HOSTILE.DIR", database_bytes(t));
  const std::string tool = DISKLORE_EXPORT_BINARY;
  for (const char* report : {"--files", "--duplicates"}) {
    for (const char* format : {"--csv", "--json"}) {
      const std::string out = std::string(report == std::string("--files") ? "files" : "dups") +
                              (format == std::string("--csv") ? ".csv" : ".json");
      Ran r = dir.run({tool, report, format, "-o", out, "HOSTILE.DIR"});
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  Ran check = dir.run({"python3", DISKLORE_SOURCE_DIR "/tests/export/read_back.py", dir.path("")});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// A path of every byte but LF and the backslash, a comment and a category
// of every byte but LF, written by W's writer and exported by the real
// program: Python reads each back as those bytes in code page 437.
TEST(Hostile, EveryByteOfATextComesOutAsItsCharacter) {
  TestPlatform t;
  t.make_tables();
  const std::string text = every_byte_but("\n");
  add_disk(t.ctx, "BYTES      ", 0, 0, 1, 1, pack_date(1991, 3, 15), 'N');
  add_subdir(t.ctx, "\\" + every_byte_but("\n\\"), 0);
  add_file(t.ctx, {"ALL", "", pack_date(1991, 3, 15), 0, 1, 0, 1, text, text});
  Scratch dir;
  dir.put("BYTES.DIR", database_bytes(t));
  for (const char* format : {"--csv", "--json"}) {
    const std::string out =
        std::string("files") + (format == std::string("--csv") ? ".csv" : ".json");
    Ran r = dir.run({DISKLORE_EXPORT_BINARY, format, "-o", out, "BYTES.DIR"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  Ran check = dir.run({"python3", DISKLORE_SOURCE_DIR "/tests/export/every_byte.py", dir.path("")});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace disklore::test

namespace disklore::test {
namespace {

// A name or extension goes out as the same bytes whether its plain run is
// found 8 bytes at a time or byte by byte: each telling byte at each place
// of names of every length, in both formats.
TEST(Hostile, ANameComesOutAsItsBytesByteByByte) {
  const std::string telling = std::string("\x01\x1f\x20\x7e\x7f\x80\xff\"\\,A\x0a", 12);
  for (size_t size : {size_t{9}, size_t{4}}) {
    for (size_t len = 0; len < size; ++len) {
      for (size_t at = 0; at <= len; ++at) {
        for (char c : telling) {
          std::string name(size, '\0');
          for (size_t i = 0; i < len; ++i) name[i] = static_cast<char>('B' + i);
          if (at < len) name[at] = c;
          const std::string_view text(name.c_str());
          for (bool json : {false, true}) {
            std::string got(100, '\0'), want(100, '\0');
            got.resize(static_cast<size_t>(put_name_field(got.data(), name.data(), size, json) -
                                           got.data()));
            want.resize(static_cast<size_t>(
                (json ? put_json_string(want.data(), text) : put_csv_field(want.data(), text)) -
                want.data()));
            EXPECT_EQ(got, want) << "size " << size << " length " << len << " byte "
                                 << static_cast<int>(static_cast<uint8_t>(c)) << " at " << at;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace disklore::test
