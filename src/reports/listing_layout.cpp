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

const char kDirlistColumns[] =
    "  File name      Size     Last updated     Disk volume Subdirectory\n";

bool dirlist_header(TextWriter& out, const Today& today, const char* leadin, unsigned page) {
  return out.printf("%-10sDISKLORE Directory Listing %s %d, %-20dpage %u\n%s", leadin,
                    month_name(today.month), today.day, today.year, page, kDirlistColumns);
}

void ListingLine::clear() {
  bytes_.clear();
  apart_.clear();
}

namespace {

bool has_control(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

}  // namespace

void ListingLine::outside(std::string_view s, size_t width) {
  if (has_control(s)) apart_.push_back({bytes_.size(), s.size()});
  bytes_.append(s);
  if (s.size() < width) own(width - s.size(), ' ');
}

void ListingLine::outside_right(std::string_view s, size_t width) {
  if (s.size() < width) own(width - s.size(), ' ');
  outside(s);
}

bool ListingLine::write(TextWriter& out) const {
  std::string_view all = bytes_;
  size_t at = 0;
  for (const Range& r : apart_) {
    if (r.at > at && !out.write(all.substr(at, r.at - at))) return false;
    if (!out.write_outside(all.substr(r.at, r.size))) return false;
    at = r.at + r.size;
  }
  return at == all.size() || out.write(all.substr(at));
}

namespace {

// The file line is formatted by hand, as "%-9s%-4s%8lu  %2u/%2u/%2u
// %2u:%02u:%02u  %-11s %s" gives it: printf's padding costs more than the
// rest of a long listing.
void right(ListingLine& out, unsigned long v, size_t width, char fill) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
  size_t n = static_cast<size_t>(end - digits);
  if (n < width) out.own(width - n, fill);
  out.own(std::string_view(digits, n));
}

}  // namespace

bool write_file_line(TextWriter& out, const FileLineText& t, uint32_t size,
                     const FileStamp& stamp) {
  thread_local ListingLine line;
  line.clear();
  line.outside(t.name, 9);
  line.outside(t.ext, 4);
  right(line, size, 8, ' ');
  line.own("  ");
  right(line, stamp.month, 2, ' ');
  line.own('/');
  right(line, stamp.day, 2, ' ');
  line.own('/');
  right(line, stamp.year, 2, ' ');
  line.own("  ");
  right(line, stamp.hours, 2, ' ');
  line.own(':');
  right(line, stamp.minutes, 2, '0');
  line.own(':');
  right(line, stamp.seconds, 2, '0');
  line.own("  ");
  line.outside(t.disk, 11);
  line.own(' ');
  line.outside(t.subdir);
  return line.write(out);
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
