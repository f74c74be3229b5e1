#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/clock.h"
#include "reports/selection.h"
#include "support/sample_database.h"

namespace disklore::test {
namespace {

// Files on disks whose names share beginnings, in directories whose paths
// do, with comments and categories present, absent and empty.
enum File : uint16_t { kCommand, kPlay, kReadme, kData1, kData12, kLower };

void build_catalogue(TestPlatform& t) {
  t.make_tables();
  Context& ctx = t.ctx;
  add_disk(ctx, "WORK       ", 0, 0, 1, 0, 0, 'Y');
  add_disk(ctx, "WORK2      ", 0, 0, 1, 1, 0, 'N');
  add_disk(ctx, "WORKDISK   ", 0, 0, 1, 1, 0, 'N');
  add_disk(ctx, "GAMES      ", 0, 0, 2, 1, 0, 'N');
  add_subdir(ctx, "\\UTIL", 1);
  add_subdir(ctx, "\\UTIL\\OLD", 2);
  add_subdir(ctx, "\\UTILITY", 3);
  add_file(ctx, {"COMMAND", "COM", pack_date(1985, 1, 1), pack_time(10, 31, 20), 0, 0, 0, "Shell",
                 "System"});
  add_file(ctx, {"PLAY", "EXE", pack_date(1985, 12, 31), pack_time(23, 59, 58), 1000000, 1, 1,
                 std::nullopt, "games"});
  add_file(ctx, {"README", "", pack_date(1984, 12, 31), 0, 1000001, 2, 2, "", std::nullopt});
  add_file(ctx, {"DATA1", "TXT", pack_date(1986, 1, 1), 0, 5, 3, 3, std::nullopt, ""});
  add_file(ctx, {"DATA12", "C", pack_date(1985, 6, 15), 0, 0xFFFFFFFF, 3, 0, "x", "Games"});
  add_file(ctx, {"lower", "txt", 0, 0, 7, 3, 0, std::nullopt, std::nullopt});
}

using Setup = void (*)(SelCrit&, Context&);

struct SkipCase {
  const char* name;
  Setup setup;
  uint16_t file;
  Verdict skipped;
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const SkipCase& c, std::ostream* os) {
  *os << c.name;
}

class SkipfileTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(SkipfileTest, TestsTheChosenCriteria) {
  const SkipCase& c = GetParam();
  TestPlatform t;
  build_catalogue(t);
  SelCrit sel;
  c.setup(sel, t.ctx);
  FileStamp stamp;
  EXPECT_EQ(skipfile(t.ctx.db, t.ctx.settings, sel, c.file, stamp), c.skipped);
}

void spec(SelCrit& s, const char* name, const char* ext) {
  s.on[SelOption::kName] = true;
  s.name = name;
  s.ext = ext;
}
void subdir(SelCrit& s, Context& ctx, const char* p) {
  s.on[SelOption::kSubdir] = true;
  s.subdir = p ? make_line(ctx.core(), p) : Line();
}
void disk(SelCrit& s, Context& ctx, const char* p) {
  s.on[SelOption::kDisk] = true;
  s.disk = p ? make_line(ctx.core(), pad_name(p)) : Line();
}
void category(SelCrit& s, Context& ctx, const char* p) {
  s.on[SelOption::kCategory] = true;
  s.category = p ? make_line(ctx.core(), p) : Line();
}
void dates(SelCrit& s, uint16_t earliest, uint16_t latest) {
  s.on[SelOption::kDates] = true;
  s.earliest = earliest;
  s.latest = latest;
}
void sizes(SelCrit& s, uint32_t min, uint32_t max) {
  s.on[SelOption::kSizes] = true;
  s.minsize = min;
  s.maxsize = max;
}
void comment(SelCrit& s, char answer) {
  s.on[SelOption::kComment] = true;
  s.comment = answer;
}

constexpr uint16_t k85 = pack_date(1985, 1, 1), k85end = pack_date(1985, 12, 31);

INSTANTIATE_TEST_SUITE_P(
    Criteria, SkipfileTest,
    ::testing::Values(
        SkipCase{"nothing_chosen_selects", [](SelCrit&, Context&) {}, kReadme, Verdict::kSelected},
        SkipCase{"values_without_switch_ignored",
                 [](SelCrit& s, Context&) {
                   sizes(s, 9, 1);
                   s.on[SelOption::kSizes] = false;
                 },
                 kReadme, Verdict::kSelected},
        // File name and extension.
        SkipCase{"star_dot_star_takes_no_extension",
                 [](SelCrit& s, Context&) { spec(s, "*", "*"); }, kReadme, Verdict::kSelected},
        SkipCase{"star_alone_leaves_extensions",
                 [](SelCrit& s, Context&) { spec(s, "*", ""); }, kPlay, Verdict::kSkipped},
        SkipCase{"star_alone_takes_no_extension",
                 [](SelCrit& s, Context&) { spec(s, "*", ""); }, kReadme, Verdict::kSelected},
        SkipCase{"star_com_takes_com", [](SelCrit& s, Context&) { spec(s, "*", "COM"); },
                 kCommand, Verdict::kSelected},
        SkipCase{"star_com_leaves_exe", [](SelCrit& s, Context&) { spec(s, "*", "COM"); }, kPlay,
                 Verdict::kSkipped},
        SkipCase{"name_must_match_too", [](SelCrit& s, Context&) { spec(s, "PLAY", "COM"); },
                 kCommand, Verdict::kSkipped},
        SkipCase{"question_mark_at_end_takes_shorter",
                 [](SelCrit& s, Context&) { spec(s, "DATA?", "*"); }, kData1, Verdict::kSelected},
        SkipCase{"question_mark_at_end_not_longer",
                 [](SelCrit& s, Context&) { spec(s, "DATA?", "*"); }, kData12, Verdict::kSkipped},
        SkipCase{"typed_capitals_miss_lower_case",
                 [](SelCrit& s, Context&) { spec(s, "LOWER", "TXT"); }, kLower, Verdict::kSkipped},
        // Subdirectory.
        SkipCase{"subdir_exact", [](SelCrit& s, Context& c) { subdir(s, c, "\\UTIL"); }, kPlay,
                 Verdict::kSelected},
        SkipCase{"subdir_exact_leaves_deeper",
                 [](SelCrit& s, Context& c) { subdir(s, c, "\\UTIL"); }, kReadme, Verdict::kSkipped},
        SkipCase{"subdir_star_takes_deeper",
                 [](SelCrit& s, Context& c) { subdir(s, c, "\\UTIL*"); }, kReadme, Verdict::kSelected},
        SkipCase{"subdir_star_takes_same_beginning",
                 [](SelCrit& s, Context& c) { subdir(s, c, "\\UTIL*"); }, kData1, Verdict::kSelected},
        SkipCase{"root_in_capitals_never_matches",
                 [](SelCrit& s, Context& c) { subdir(s, c, "ROOT"); }, kCommand, Verdict::kSkipped},
        SkipCase{"r_star_takes_root", [](SelCrit& s, Context& c) { subdir(s, c, "R*"); },
                 kCommand, Verdict::kSelected},
        SkipCase{"no_subdir_pattern_matches_nothing",
                 [](SelCrit& s, Context& c) { subdir(s, c, nullptr); }, kCommand, Verdict::kSkipped},
        // Disk name, blank-filled.
        SkipCase{"disk_exact", [](SelCrit& s, Context& c) { disk(s, c, "WORK"); }, kCommand, Verdict::kSelected},
        SkipCase{"disk_exact_leaves_longer",
                 [](SelCrit& s, Context& c) { disk(s, c, "WORK"); }, kPlay, Verdict::kSkipped},
        SkipCase{"disk_star_takes_work2", [](SelCrit& s, Context& c) { disk(s, c, "WORK*"); },
                 kPlay, Verdict::kSelected},
        SkipCase{"disk_star_takes_workdisk",
                 [](SelCrit& s, Context& c) { disk(s, c, "WORK*"); }, kReadme, Verdict::kSelected},
        SkipCase{"disk_star_leaves_others", [](SelCrit& s, Context& c) { disk(s, c, "WORK*"); },
                 kData1, Verdict::kSkipped},
        SkipCase{"no_disk_pattern_matches_nothing",
                 [](SelCrit& s, Context& c) { disk(s, c, nullptr); }, kCommand, Verdict::kSkipped},
        // Category, as typed in the editor.
        SkipCase{"category_exact", [](SelCrit& s, Context& c) { category(s, c, "System"); },
                 kCommand, Verdict::kSelected},
        SkipCase{"capitals_miss_lower_case_category",
                 [](SelCrit& s, Context& c) { category(s, c, "GAMES"); }, kPlay, Verdict::kSkipped},
        SkipCase{"wildcards_cover_lower_case",
                 [](SelCrit& s, Context& c) { category(s, c, "?????"); }, kPlay, Verdict::kSelected},
        SkipCase{"star_takes_empty_category",
                 [](SelCrit& s, Context& c) { category(s, c, "*"); }, kData1, Verdict::kSelected},
        SkipCase{"no_category_fails_even_star",
                 [](SelCrit& s, Context& c) { category(s, c, "*"); }, kReadme, Verdict::kSkipped},
        SkipCase{"no_category_pattern_matches_nothing",
                 [](SelCrit& s, Context& c) { category(s, c, nullptr); }, kCommand, Verdict::kSkipped},
        // Dates, both ends included.
        SkipCase{"first_day_included", [](SelCrit& s, Context&) { dates(s, k85, k85end); },
                 kCommand, Verdict::kSelected},
        SkipCase{"last_day_included", [](SelCrit& s, Context&) { dates(s, k85, k85end); }, kPlay,
                 Verdict::kSelected},
        SkipCase{"day_before_left_out", [](SelCrit& s, Context&) { dates(s, k85, k85end); },
                 kReadme, Verdict::kSkipped},
        SkipCase{"day_after_left_out", [](SelCrit& s, Context&) { dates(s, k85, k85end); },
                 kData1, Verdict::kSkipped},
        SkipCase{"earliest_after_latest_selects_nothing",
                 [](SelCrit& s, Context&) { dates(s, k85end, k85); }, kCommand, Verdict::kSkipped},
        SkipCase{"open_range_takes_undated",
                 [](SelCrit& s, Context&) { dates(s, 0, 0xFFFF); }, kLower, Verdict::kSelected},
        // Sizes, unsigned 32 bits, both ends included.
        SkipCase{"size_at_minimum", [](SelCrit& s, Context&) { sizes(s, 0, 1000000); }, kCommand,
                 Verdict::kSelected},
        SkipCase{"size_at_maximum", [](SelCrit& s, Context&) { sizes(s, 0, 1000000); }, kPlay, Verdict::kSelected},
        SkipCase{"size_above_maximum", [](SelCrit& s, Context&) { sizes(s, 0, 1000000); },
                 kReadme, Verdict::kSkipped},
        SkipCase{"four_gib_above_maximum", [](SelCrit& s, Context&) { sizes(s, 0, 1000000); },
                 kData12, Verdict::kSkipped},
        SkipCase{"open_range_takes_four_gib",
                 [](SelCrit& s, Context&) { sizes(s, 1, 0xFFFFFFFF); }, kData12, Verdict::kSelected},
        SkipCase{"four_gib_at_the_top",
                 [](SelCrit& s, Context&) { sizes(s, 0x80000000, 0xFFFFFFFF); }, kData12,
                 Verdict::kSelected},
        SkipCase{"minimum_above_maximum_selects_nothing",
                 [](SelCrit& s, Context&) { sizes(s, 6, 4); }, kData1, Verdict::kSkipped},
        // Comments: an empty one is present.
        SkipCase{"with_comment_takes_it", [](SelCrit& s, Context&) { comment(s, 'Y'); }, kCommand,
                 Verdict::kSelected},
        SkipCase{"with_comment_takes_empty", [](SelCrit& s, Context&) { comment(s, 'Y'); },
                 kReadme, Verdict::kSelected},
        SkipCase{"with_comment_leaves_none", [](SelCrit& s, Context&) { comment(s, 'Y'); }, kPlay,
                 Verdict::kSkipped},
        SkipCase{"without_comment_takes_none", [](SelCrit& s, Context&) { comment(s, 'N'); },
                 kPlay, Verdict::kSelected},
        SkipCase{"without_comment_leaves_empty", [](SelCrit& s, Context&) { comment(s, 'N'); },
                 kReadme, Verdict::kSkipped},
        // Exceptions.
        SkipCase{"default_exception_leaves_command_com",
                 [](SelCrit& s, Context&) { s.on[SelOption::kExceptions] = true; }, kCommand, Verdict::kSkipped},
        SkipCase{"default_exception_only_that",
                 [](SelCrit& s, Context&) { s.on[SelOption::kExceptions] = true; }, kPlay, Verdict::kSelected},
        SkipCase{"no_exceptions_leave_nothing",
                 [](SelCrit& s, Context& c) {
                   s.on[SelOption::kExceptions] = true;
                   c.settings.exceptions.clear();
                 },
                 kCommand, Verdict::kSelected},
        SkipCase{"exception_needs_both_patterns",
                 [](SelCrit& s, Context& c) {
                   s.on[SelOption::kExceptions] = true;
                   c.settings.exceptions = {{"DATA?", "C"}, {"DATA*", "EXE"}};
                 },
                 kData1, Verdict::kSelected},
        SkipCase{"any_entry_of_the_list",
                 [](SelCrit& s, Context& c) {
                   s.on[SelOption::kExceptions] = true;
                   c.settings.exceptions = {{"X", "X"}, {"DATA*", "C"}};
                 },
                 kData12, Verdict::kSkipped},
        // Several criteria: every one must pass.
        SkipCase{"all_pass",
                 [](SelCrit& s, Context& c) {
                   spec(s, "*", "*");
                   disk(s, c, "W*");
                   comment(s, 'N');
                 },
                 kPlay, Verdict::kSelected},
        SkipCase{"one_fails",
                 [](SelCrit& s, Context& c) {
                   spec(s, "*", "*");
                   disk(s, c, "W*");
                   comment(s, 'Y');
                 },
                 kPlay, Verdict::kSkipped}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct StampCase {
  const char* name;
  uint16_t date, time;
  FileStamp stamp;  // month, day, year, hours, minutes, seconds
};

// A case prints as its name, never as the bytes of its struct.
void PrintTo(const StampCase& c, std::ostream* os) {
  *os << c.name;
}

class FileStampTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(FileStampTest, DecodedEvenWhenTheFileFails) {
  const StampCase& c = GetParam();
  TestPlatform t;
  build_catalogue(t);
  t.ctx.db.file(kPlay).date = c.date;
  t.ctx.db.file(kPlay).time = c.time;
  for (bool fails : {false, true}) {
    SelCrit sel;
    sel.on[SelOption::kComment] = fails;  // PLAY has no comment
    FileStamp stamp;
    EXPECT_EQ(skipfile(t.ctx.db, t.ctx.settings, sel, kPlay, stamp),
              fails ? Verdict::kSkipped : Verdict::kSelected);
    EXPECT_EQ(stamp.month, c.stamp.month);
    EXPECT_EQ(stamp.day, c.stamp.day);
    EXPECT_EQ(stamp.year, c.stamp.year);
    EXPECT_EQ(stamp.hours, c.stamp.hours);
    EXPECT_EQ(stamp.minutes, c.stamp.minutes);
    EXPECT_EQ(stamp.seconds, c.stamp.seconds);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stamps, FileStampTest,
    ::testing::Values(
        StampCase{
            "morning", pack_date(1985, 12, 31), pack_time(10, 31, 20), {12, 31, 85, 10, 31, 20}},
        StampCase{
            "last_second", pack_date(1999, 1, 2), pack_time(23, 59, 58), {1, 2, 99, 23, 59, 58}},
        StampCase{"year_2005_two_digits", pack_date(2005, 6, 7), 0, {6, 7, 5, 0, 0, 0}},
        StampCase{"last_year_2107", pack_date(2107, 12, 31), 0, {12, 31, 7, 0, 0, 0}},
        StampCase{"all_ones", 0xFFFF, 0xFFFF, {15, 31, 7, 31, 63, 62}},
        StampCase{"undated", 0, 0, {0, 0, 80, 0, 0, 0}}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
}  // namespace disklore::test
