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

bool put_iso_date(char* s, uint16_t packed) {
  const int y = static_cast<int>(date_year(packed)), m = static_cast<int>(date_month(packed)),
            d = static_cast<int>(date_day(packed));
  if (m < 1 || m > 12 || d < 1 || d > days_in_month(y, m)) return false;
  two_digits(s, y / 100);
  two_digits(s + 2, y % 100);
  s[4] = '-';
  two_digits(s + 5, m);
  s[7] = '-';
  two_digits(s + 8, d);
  return true;
}

bool put_iso_time(char* s, uint16_t packed) {
  const int h = static_cast<int>(time_hours(packed)), m = static_cast<int>(time_minutes(packed)),
            sec = static_cast<int>(time_seconds(packed));
  if (h > 23 || m > 59 || sec > 59) return false;
  two_digits(s, h);
  s[2] = ':';
  two_digits(s + 3, m);
  s[5] = ':';
  two_digits(s + 6, sec);
  return true;
}

std::optional<std::string> iso_date(uint16_t packed) {
  char s[10];
  if (!put_iso_date(s, packed)) return std::nullopt;
  return std::string(s, sizeof s);
}

std::optional<std::string> iso_time(uint16_t packed) {
  char s[8];
  if (!put_iso_time(s, packed)) return std::nullopt;
  return std::string(s, sizeof s);
}

namespace {

char* put(char* p, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  return p + bytes.size();
}

size_t text_size(const Text& t) {
  return t ? t->size() : 0;
}

// The file's own fields in CSV, from the name on.
char* put_csv_file(char* p, const FileRec& f) {
  p = put_csv_field(p, f.name_sv());
  *p++ = ',';
  p = put_csv_field(p, f.ext_sv());
  *p++ = ',';
  p = std::to_chars(p, p + 10, static_cast<uint32_t>(f.size)).ptr;
  *p++ = ',';
  if (put_iso_date(p, f.date)) p += 10;
  *p++ = ',';
  if (put_iso_time(p, f.time)) p += 8;
  *p++ = ',';
  if (f.category) p = put_csv_field(p, *f.category);
  *p++ = ',';
  if (f.comment) p = put_csv_field(p, *f.comment);
  *p++ = '\r';
  *p++ = '\n';
  return p;
}

// A text of JSON, null when absent.
char* put_json_text(char* p, const Text& t) {
  return t ? put_json_string(p, *t) : put(p, "null");
}

char* put_json_file(char* p, const FileRec& f) {
  p = put(p, ",\"name\":");
  p = put_json_string(p, f.name_sv());
  p = put(p, ",\"ext\":");
  p = put_json_string(p, f.ext_sv());
  p = put(p, ",\"size\":");
  p = std::to_chars(p, p + 10, static_cast<uint32_t>(f.size)).ptr;
  p = put(p, ",\"date\":");
  if (put_iso_date(p + 1, f.date)) {
    *p = '"';
    p[11] = '"';
    p += 12;
  } else {
    p = put(p, "null");
  }
  p = put(p, ",\"time\":");
  if (put_iso_time(p + 1, f.time)) {
    *p = '"';
    p[9] = '"';
    p += 10;
  } else {
    p = put(p, "null");
  }
  p = put(p, ",\"category\":");
  p = put_json_text(p, f.category);
  p = put(p, ",\"comment\":");
  p = put_json_text(p, f.comment);
  *p++ = '}';
  *p++ = '\n';
  return p;
}

// The most a record's keys, separators, numbers, dates and times take.
constexpr size_t kRecordFrame = 160;

}  // namespace

void append_file_record(std::string& out, ExportFormat format, std::string_view lead,
                        std::string_view disk, std::string_view path, const FileRec& f) {
  const size_t texts = sizeof f.name + sizeof f.ext + text_size(f.category) + text_size(f.comment);
  const size_t most =
      lead.size() + disk.size() + path.size() + kRecordFrame +
      (format == ExportFormat::kJson ? most_json_string(texts) + 8 : most_csv_field(texts) + 8);
  const size_t at = out.size();
  out.resize(at + most);
  char* p = out.data() + at;
  if (format == ExportFormat::kCsv) {
    p = put(p, lead);
    p = put(p, disk);
    *p++ = ',';
    p = put(p, path);
    *p++ = ',';
    p = put_csv_file(p, f);
  } else {
    *p++ = '{';
    p = put(p, lead);
    p = put(p, "\"disk\":");
    p = put(p, disk);
    p = put(p, ",\"path\":");
    p = put(p, path);
    p = put_json_file(p, f);
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

void append_sum_fields(std::string& out, ExportFormat format, const Sums* sums) {
  const bool json = format == ExportFormat::kJson;
  out.resize(out.size() - 2);  // the line end, and a JSON object's brace
  static constexpr std::string_view kKeys[] = {"crc32", "md5", "sha1"};
  static constexpr SumKind kKinds[] = {SumKind::kCrc32, SumKind::kMd5, SumKind::kSha1};
  for (size_t k = 0; k < 3; ++k) {
    out += ',';
    const std::string hex = sums ? sum_hex(*sums, kKinds[k]) : std::string();
    if (json) {
      out.append("\"").append(kKeys[k]).append("\":");
      out += hex.empty() ? std::string("null") : "\"" + hex + "\"";
    } else {
      out += hex;
    }
  }
  out += json ? "}\n" : "\r\n";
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

void RecordBuilder::optional_number(std::string_view key, std::optional<uint64_t> n) {
  next(key);
  if (!n) {
    if (format_ == ExportFormat::kJson) out_ += "null";
    return;
  }
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *n);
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
