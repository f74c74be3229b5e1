#include "reports/listing_layout.h"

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

bool write_file_line(TextWriter& out, const FileLineText& t, int32_t size, const FileStamp& stamp) {
  auto len = [](std::string_view s) { return static_cast<int>(s.size()); };
  return out.printf("%-9.*s%-4.*s%8ld  %2u/%2u/%2u  %2u:%02u:%02u  %-11.*s %.*s", len(t.name),
                    t.name.data(), len(t.ext), t.ext.data(), static_cast<long>(size), stamp.month,
                    stamp.day, stamp.year, stamp.hours, stamp.minutes, stamp.seconds, len(t.disk),
                    t.disk.data(), len(t.subdir), t.subdir.data());
}

FilePlan plan_file(const Settings& settings, size_t subdir_len, const std::string* comment,
                   const std::string* category) {
  FilePlan plan;
  if (settings.nocomments == 'Y') return plan;
  bool oneline = settings.oneline == 'Y';
  // The width of the fixed part of the file line.
  size_t width = 55 + subdir_len;
  if (comment) {
    if (!oneline || width + 2 + comment->size() > settings.prwidth) {
      ++plan.lines;
      width = comment->size() + 5;  // "\n   " and "  " before it
      plan.comment_own = true;
    } else {
      width += comment->size() + 2;
    }
  }
  if (category) {
    if (!oneline || width + 4 + category->size() > settings.prwidth) {
      ++plan.lines;
      plan.category_own = true;
    }
  }
  return plan;
}

}  // namespace disklore
