#pragma once
// The page layout of the directory listing: the month names of the page
// titles, the page header, the fixed file line, and how many lines a file
// takes with its comment and category under the printer settings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/context.h"
#include "database/records.h"
#include "lineio/text_writer.h"
#include "reports/report_state.h"

namespace disklore {

// Indexed by month number; entry 0 stands for any number that is no month.
extern const std::array<const char*, 13> months;
const char* month_name(uint16_t month);

// The column titles of a directory listing, its second header line.
extern const char kDirlistColumns[];

// The two header lines of a directory listing page; `leadin` is " " on the
// first page and at pauses, "\f " at form-feed page breaks. False when the
// write failed.
bool dirlist_header(TextWriter& out, const Today& today, const char* leadin, unsigned page);

// A line of a listing, or a piece of one, made of the program's own text
// and of texts from outside (names, paths, comments, categories), and
// written in one go. An outside text that holds a control byte goes out by
// itself through TextWriter::write_outside, so that on the screen even its
// line ends and form feeds show as characters; any other outside text is
// written with the rest, as the screen shows it the same either way, and a
// plain line stays one write.
class ListingLine {
 public:
  void clear();
  void own(std::string_view s) { bytes_.append(s); }
  void own(char c) { bytes_.push_back(c); }
  void own(size_t n, char c) { bytes_.append(n, c); }
  // An outside text, then blanks up to `width` columns (left-aligned), or
  // blanks before it (right-aligned).
  void outside(std::string_view s, size_t width = 0);
  void outside_right(std::string_view s, size_t width);
  // The line; false when a write failed.
  bool write(TextWriter& out) const;

 private:
  struct Range {
    size_t at, size;
  };
  std::string bytes_;
  std::vector<Range> apart_;  // the outside texts that go out by themselves
};

// The file line without its line end: name, extension, size, date, time,
// disk name and subdirectory. The texts are outside texts; the size is the
// catalogue's unsigned 32 bits, in as many columns as its digits need.
struct FileLineText {
  std::string_view name, ext, disk, subdir;
};
bool write_file_line(TextWriter& out, const FileLineText& text, uint32_t size,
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
