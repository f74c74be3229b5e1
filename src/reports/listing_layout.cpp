#include "reports/listing_layout.h"

#include <charconv>
#include <string>

namespace disklore {

const std::array<const char*, 13> months = {
    "illegal month", "January", "February",  "March",   "April",    "May",     "June",
    "July",          "August",  "September", "October", "November", "December"};

const char* month_name(uint16_t month) {
  return months[month < months.size() ? month : 0];
}

bool dirlist_header(TextWriter& out, const Today& today, const char* leadin, unsigned page) {
  return out.printf(
      "%-10sDISKLORE Directory Listing %s %d, %-20dpage %u\n"
      "  File name      Size     Last updated     Disk volume Subdirectory\n",
      leadin, month_name(today.month), today.day, today.year, page);
}

namespace {

// The file line is formatted by hand, as "%-9s%-4s%8ld  %2u/%2u/%2u
// %2u:%02u:%02u  %-11s %s" gives it: printf's padding costs more than the
// rest of a long listing.
void left(std::string& out, std::string_view s, size_t width) {
  out.append(s);
  if (s.size() < width) out.append(width - s.size(), ' ');
}

void right(std::string& out, long v, size_t width, char fill) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  size_t n = static_cast<size_t>(end - digits);
  if (n < width) out.append(width - n, fill);
  out.append(digits, n);
}

}  // namespace

bool write_file_line(TextWriter& out, const FileLineText& t, int32_t size, const FileStamp& stamp) {
  thread_local std::string line;
  line.clear();
  left(line, t.name, 9);
  left(line, t.ext, 4);
  right(line, size, 8, ' ');
  line.append("  ");
  right(line, stamp.month, 2, ' ');
  line.push_back('/');
  right(line, stamp.day, 2, ' ');
  line.push_back('/');
  right(line, stamp.year, 2, ' ');
  line.append("  ");
  right(line, stamp.hours, 2, ' ');
  line.push_back(':');
  right(line, stamp.minutes, 2, '0');
  line.push_back(':');
  right(line, stamp.seconds, 2, '0');
  line.append("  ");
  left(line, t.disk, 11);
  line.push_back(' ');
  line.append(t.subdir);
  return out.write(line);
}

FilePlan plan_file(const Settings& settings, size_t subdir_len, std::optional<size_t> comment,
                   std::optional<size_t> category) {
  FilePlan plan;
  if (settings.nocomments == 'Y') return plan;
  bool oneline = settings.oneline == 'Y';
  // The width of the fixed part of the file line.
  size_t width = 55 + subdir_len;
  if (comment) {
    if (!oneline || width + 2 + *comment > settings.prwidth) {
      ++plan.lines;
      width = *comment + 5;  // "\n   " and "  " before it
      plan.comment_own = true;
    } else {
      width += *comment + 2;
    }
  }
  if (category) {
    if (!oneline || width + 4 + *category > settings.prwidth) {
      ++plan.lines;
      plan.category_own = true;
    }
  }
  return plan;
}

}  // namespace disklore
