#include "reports/listing_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/memory_files.h"

namespace disklore::test {
namespace {

// What a writer puts out, LF as LF.
struct Captured {
  Captured() : stream(files.open("OUT", OpenMode::kWriteBinary)), out(*stream) {}
  std::string bytes() const { return *files.get("OUT"); }
  MemoryFiles files;
  std::unique_ptr<Stream> stream;
  TextWriter out;
};

const std::string kColumnTitles =
    "  File name      Size     Last updated     Disk volume Subdirectory\n";

TEST(DirlistHeader, LeadInTitleDateAndPage) {
  struct Case {
    const char* leadin;
    Today today;
    unsigned page;
    std::string title;
  };
  const Case cases[] = {
      {" ",
       {22, 12, 2026},
       1,
       "          DISKLORE Directory Listing December 22, 2026                page 1\n"},
      {"\f ",
       {3, 7, 1985},
       12,
       "\f         DISKLORE Directory Listing July 3, 1985                page 12\n"},
      {" ",
       {1, 0, 1990},
       2,
       "          DISKLORE Directory Listing illegal month 1, 1990                page 2\n"},
      {" ",
       {1, 13, 1990},
       2,
       "          DISKLORE Directory Listing illegal month 1, 1990                page 2\n"},
  };
  for (const Case& c : cases) {
    Captured cap;
    EXPECT_TRUE(dirlist_header(cap.out, c.today, c.leadin, c.page));
    EXPECT_EQ(cap.bytes(), c.title + kColumnTitles);
  }
}

TEST(DirlistHeader, MonthNames) {
  const char* expected[] = {"illegal month", "January",  "February", "March",  "April",
                            "May",           "June",     "July",     "August", "September",
                            "October",       "November", "December"};
  for (uint16_t m = 0; m < 13; ++m) EXPECT_STREQ(month_name(m), expected[m]);
  EXPECT_STREQ(month_name(65535), "illegal month");
}

TEST(FileLine, Columns) {
  struct Case {
    const char* what;
    FileLineText text;
    uint32_t size;
    FileStamp stamp;
    std::string line;
  };
  const Case cases[] = {
      {"a root file without extension",
       {"README", "", "WORK       ", "Root"},
       1234,
       {12, 1, 26, 10, 30, 0},
       // 1-9 name, 10-13 ext, 14-21 size, 24-31 date, 34-41 time, 44-54
       // disk, 56 on subdirectory
       std::string("README   ") + "    " + "    1234" + "  " + "12/ 1/26" + "  " + "10:30:00" +
           "  " + "WORK       " + " " + "Root"},
      {"3 July 1985 at 10:31:20",
       {"PLAY", "EXE", "GAMES      ", "\\GAMES\\OLD"},
       100000,
       {7, 3, 85, 10, 31, 20},
       std::string("PLAY     ") + "EXE " + "  100000" + "  " + " 7/ 3/85" + "  " + "10:31:20" +
           "  " + "GAMES      " + " " + "\\GAMES\\OLD"},
      {"full name and extension, early morning",
       {"ABCDEFGH", "COM", "A          ", "Root"},
       12345678,
       {1, 31, 0, 1, 5, 4},
       std::string("ABCDEFGH ") + "COM " + "12345678" + "  " + " 1/31/ 0" + "  " + " 1:05:04" +
           "  " + "A          " + " " + "Root"},
      {"a size of nine digits pushes the rest right",
       {"BIG", "DAT", "A          ", "Root"},
       123456789,
       {1, 1, 99, 0, 0, 0},
       std::string("BIG      ") + "DAT " + "123456789" + "  " + " 1/ 1/99" + "  " + " 0:00:00" +
           "  " + "A          " + " " + "Root"},
      {"3 GiB, unsigned, in ten columns",
       {"BIG", "DAT", "A          ", "Root"},
       3221225472u,
       {1, 1, 99, 0, 0, 0},
       std::string("BIG      ") + "DAT " + "3221225472" + "  " + " 1/ 1/99" + "  " + " 0:00:00" +
           "  " + "A          " + " " + "Root"},
      {"the largest size",
       {"BIG", "DAT", "A          ", "Root"},
       4294967295u,
       {1, 1, 99, 0, 0, 0},
       std::string("BIG      ") + "DAT " + "4294967295" + "  " + " 1/ 1/99" + "  " + " 0:00:00" +
           "  " + "A          " + " " + "Root"},
  };
  for (const Case& c : cases) {
    Captured cap;
    EXPECT_TRUE(write_file_line(cap.out, c.text, c.size, c.stamp));
    EXPECT_EQ(cap.bytes(), c.line) << c.what;
  }
  EXPECT_EQ(std::string(cases[0].line).find("Root"), 55u) << "the subdirectory from column 56";
}

TEST(PlanFile, WhereCommentAndCategoryGo) {
  struct Case {
    const char* what;
    uint16_t prwidth;
    char oneline, nocomments;
    size_t subdir;  // length of the subdirectory name
    std::optional<size_t> comment, category;
    FilePlan plan;
  };
  constexpr auto none = std::nullopt;
  const Case cases[] = {
      {"no texts", 80, 'Y', 'N', 4, none, none, {1, false, false}},
      {"root file keeps a 19-character comment", 80, 'Y', 'N', 4, 19, none, {1, false, false}},
      {"a 20-character comment goes below", 80, 'Y', 'N', 4, 20, none, {2, true, false}},
      {"an empty comment is present", 61, 'Y', 'N', 4, 0, none, {1, false, false}},
      {"an empty comment still counts its two blanks", 60, 'Y', 'N', 4, 0, none, {2, true, false}},
      {"category on the file line to the last column",
       80,
       'Y',
       'N',
       4,
       none,
       17,
       {1, false, false}},
      {"category one column too long", 80, 'Y', 'N', 4, none, 18, {2, false, true}},
      {"both on the file line", 80, 'Y', 'N', 4, 5, 10, {1, false, false}},
      {"both on, the category one too long", 80, 'Y', 'N', 4, 5, 11, {2, false, true}},
      {"category follows the comment's own line", 80, 'Y', 'N', 4, 20, 51, {2, true, false}},
      {"category too long for the comment's line", 80, 'Y', 'N', 4, 20, 52, {3, true, true}},
      {"a long subdirectory sends a short comment below",
       80,
       'Y',
       'N',
       30,
       1,
       none,
       {2, true, false}},
      {"oneline off: each on a line of its own", 200, 'N', 'N', 4, 1, 1, {3, true, true}},
      {"oneline off, category only", 200, 'N', 'N', 4, none, 1, {2, false, true}},
      {"nocomments: neither placed nor counted", 80, 'N', 'Y', 4, 50, 50, {1, false, false}},
      {"printer width 0", 0, 'Y', 'N', 4, 0, 0, {3, true, true}},
  };
  for (const Case& c : cases) {
    Settings s;
    s.prwidth = c.prwidth;
    s.oneline = c.oneline;
    s.nocomments = c.nocomments;
    FilePlan p = plan_file(s, c.subdir, c.comment, c.category);
    EXPECT_EQ(p.lines, c.plan.lines) << c.what;
    EXPECT_EQ(p.comment_own, c.plan.comment_own) << c.what;
    EXPECT_EQ(p.category_own, c.plan.category_own) << c.what;
  }
}

}  // namespace
}  // namespace disklore::test
