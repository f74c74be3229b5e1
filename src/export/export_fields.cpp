#include "export/export_fields.h"

#include <charconv>
#include <cstring>

#include "export/export_text.h"
#include "platform/clock.h"

namespace disklore {

namespace {

// Two digits of `n` (below 100) at `p`.
void two_digits(char* p, int n) {
  p[0] = static_cast<char>('0' + n / 10);
  p[1] = static_cast<char>('0' + n % 10);
}

}  // namespace

std::optional<std::string> iso_date(uint16_t packed) {
  const int y = static_cast<int>(date_year(packed)), m = static_cast<int>(date_month(packed)),
            d = static_cast<int>(date_day(packed));
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return std::nullopt;
  char s[10] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0};
  two_digits(s, y / 100);
  two_digits(s + 2, y % 100);
  two_digits(s + 5, m);
  two_digits(s + 8, d);
  return std::string(s, sizeof s);
}

std::optional<std::string> iso_time(uint16_t packed) {
  const int h = static_cast<int>(time_hours(packed)), m = static_cast<int>(time_minutes(packed)),
            sec = static_cast<int>(time_seconds(packed));
  if (h > 23 || m > 59 || sec > 59) return std::nullopt;
  char s[8] = {0, 0, ':', 0, 0, ':', 0, 0};
  two_digits(s, h);
  two_digits(s + 3, m);
  two_digits(s + 6, sec);
  return std::string(s, sizeof s);
}

void RecordBuilder::begin() {
  first_ = true;
  if (format_ == ExportFormat::kJson) out_.push_back('{');
}

void RecordBuilder::next(std::string_view key) {
  const bool comma = !first_;
  first_ = false;
  if (format_ != ExportFormat::kJson || key.size() > kMaxKey) {
    if (comma) out_.push_back(',');
    if (format_ == ExportFormat::kJson) out_.append("\"").append(key).append("\":");
    return;
  }
  // The separator and the key in one piece: a record has a dozen of them.
  char piece[kMaxKey + 4];
  size_t n = 0;
  if (comma) piece[n++] = ',';
  piece[n++] = '"';
  std::memcpy(piece + n, key.data(), key.size());
  n += key.size();
  piece[n++] = '"';
  piece[n++] = ':';
  out_.append(piece, n);
}

void RecordBuilder::text(std::string_view key, std::optional<std::string_view> bytes) {
  next(key);
  if (format_ == ExportFormat::kCsv) {
    if (bytes) append_csv_field(out_, *bytes);
  } else if (bytes) {
    append_json_string(out_, *bytes);
  } else {
    out_ += "null";
  }
}

void RecordBuilder::plain(std::string_view key, std::optional<std::string_view> ascii) {
  next(key);
  if (format_ == ExportFormat::kJson && !ascii) {
    out_ += "null";
  } else if (ascii) {
    if (format_ == ExportFormat::kJson) out_.push_back('"');
    out_ += *ascii;
    if (format_ == ExportFormat::kJson) out_.push_back('"');
  }
}

void RecordBuilder::number(std::string_view key, int64_t n) {
  next(key);
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out_.append(buf, end);
}

void RecordBuilder::flag(std::string_view key, bool yes) {
  next(key);
  if (format_ == ExportFormat::kJson)
    out_ += yes ? "true" : "false";
  else
    out_ += yes ? "Y" : "N";
}

void RecordBuilder::raw(std::string_view key, std::string_view field) {
  next(key);
  out_ += field;
}

void RecordBuilder::end() {
  out_ += format_ == ExportFormat::kJson ? "}\n" : "\r\n";
}

}  // namespace disklore
