#pragma once
// The page layout of the directory listing: the month names of the page
// titles, the page header, the fixed file line, and how many lines a file
// takes with its comment and category under the printer settings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "database/context.h"
#include "database/records.h"
#include "lineio/text_writer.h"
#include "reports/report_state.h"

namespace disklore {

// Indexed by month number; entry 0 stands for any number that is no month.
extern const std::array<const char*, 13> months;
const char* month_name(uint16_t month);

// The two header lines of a directory listing page; `leadin` is " " on the
// first page and at pauses, "\f " at form-feed page breaks. False when the
// write failed.
bool dirlist_header(TextWriter& out, const Today& today, const char* leadin, unsigned page);

// The file line without its line end: name, extension, size, date, time,
// disk name and subdirectory. The texts are given as they are to be shown.
struct FileLineText {
  std::string_view name, ext, disk, subdir;
};
bool write_file_line(TextWriter& out, const FileLineText& text, int32_t size,
                     const FileStamp& stamp);

// Where a file's comment and category go: on the file line, or each on a
// line of its own; `lines` counts the file line and those own lines.
struct FilePlan {
  unsigned lines = 1;
  bool comment_own = false;
  bool category_own = false;
};
// `comment` and `category` are the lengths of the file's texts; none when
// it has none.
FilePlan plan_file(const Settings& settings, size_t subdir_len, std::optional<size_t> comment,
                   std::optional<size_t> category);

}  // namespace disklore
