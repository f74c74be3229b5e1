#include "export/export_fields.h"

#include <array>
#include <charconv>
#include <cstring>

#include "export/export_text.h"
#include "platform/clock.h"

namespace disklore {

namespace {

// "00" to "99": every record has a date and a time to write.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}();

// Two digits of `n` (below 100) at `p`.
void two_digits(char* p, unsigned n) {
  std::memcpy(p, &kDigitPairs[size_t{2} * n], 2);
}

}  // namespace

bool put_iso_date(char* s, uint16_t packed) {
  const unsigned y = date_year(packed), m = date_month(packed), d = date_day(packed);
  // Every month has 28 days: only the days after need the calendar.
  if (m < 1 || m > 12 || d < 1) return false;
  if (d > 28 && static_cast<int>(d) > days_in_month(static_cast<int>(y), static_cast<int>(m)))
    return false;
  two_digits(s, y / 100);
  two_digits(s + 2, y % 100);
  s[4] = '-';
  two_digits(s + 5, m);
  s[7] = '-';
  two_digits(s + 8, d);
  return true;
}

bool put_iso_time(char* s, uint16_t packed) {
  const unsigned h = time_hours(packed), m = time_minutes(packed), sec = time_seconds(packed);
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

// The file's own fields in CSV from the name to the time.
char* put_csv_file(char* p, const FileRec& f) {
  p = put_name_field(p, f.name.data(), f.name.size(), false);
  *p++ = ',';
  p = put_name_field(p, f.ext.data(), f.ext.size(), false);
  *p++ = ',';
  p = std::to_chars(p, p + 10, static_cast<uint32_t>(f.size)).ptr;
  *p++ = ',';
  if (put_iso_date(p, f.date)) p += 10;
  *p++ = ',';
  if (put_iso_time(p, f.time)) p += 8;
  return p;
}

// The file's category and comment in CSV, after its time.
char* put_csv_texts(char* p, const FileRec& f) {
  *p++ = ',';
  if (f.category) p = put_csv_field(p, *f.category);
  *p++ = ',';
  if (f.comment) p = put_csv_field(p, *f.comment);
  return p;
}

// A text of JSON, null when absent.
char* put_json_text(char* p, const Text& t) {
  return t ? put_json_string(p, *t) : put(p, "null");
}

char* put_json_file(char* p, const FileRec& f) {
  p = put(p, ",\"name\":");
  p = put_name_field(p, f.name.data(), f.name.size(), true);
  p = put(p, ",\"ext\":");
  p = put_name_field(p, f.ext.data(), f.ext.size(), true);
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
  return p;
}

// The file's category and comment in JSON, after its time.
char* put_json_texts(char* p, const FileRec& f) {
  p = put(p, ",\"category\":");
  p = put_json_text(p, f.category);
  p = put(p, ",\"comment\":");
  return put_json_text(p, f.comment);
}

// The most a record's keys, separators, numbers, dates and times take.
constexpr size_t kRecordFrame = 160;

// The three checksums' fields when none is known, the most common case:
// one fixed piece each format.
constexpr std::string_view kNoSumsCsv = ",,,";
constexpr std::string_view kNoSumsJson = ",\"crc32\":null,\"md5\":null,\"sha1\":null";

// The most the three checksums' fields take: their keys, quotes and 80
// hex digits.
constexpr size_t kSumFields = 128;

constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

char* put_hex(char* p, const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    *p++ = kHexDigits[bytes[i] >> 4];
    *p++ = kHexDigits[bytes[i] & 0xF];
  }
  return p;
}

// One checksum's digits, big-end first as sum_hex gives them; false,
// nothing written, when it is unknown.
bool put_sum(char*& p, const Sums& s, SumKind kind) {
  switch (kind) {
    case SumKind::kCrc32: {
      if (!s.has(Sums::kCrc32)) return false;
      const uint8_t be[4] = {static_cast<uint8_t>(s.crc32 >> 24),
                             static_cast<uint8_t>(s.crc32 >> 16),
                             static_cast<uint8_t>(s.crc32 >> 8), static_cast<uint8_t>(s.crc32)};
      p = put_hex(p, be, sizeof be);
      return true;
    }
    case SumKind::kMd5:
      if (!s.has(Sums::kMd5)) return false;
      p = put_hex(p, s.md5.data(), s.md5.size());
      return true;
    case SumKind::kSha1:
      if (!s.has(Sums::kSha1)) return false;
      p = put_hex(p, s.sha1.data(), s.sha1.size());
      return true;
  }
  return false;
}

// The three checksums' fields, each after its separator, without the
// record's line end.
char* put_sum_fields(char* p, ExportFormat format, const Sums* sums) {
  const bool json = format == ExportFormat::kJson;
  if (sums == nullptr || !sums->any()) {
    if (json) return put(p, kNoSumsJson);  // each of fixed size: one move
    return put(p, kNoSumsCsv);
  }
  static constexpr std::string_view kKeys[] = {",\"crc32\":", ",\"md5\":", ",\"sha1\":"};
  static constexpr SumKind kKinds[] = {SumKind::kCrc32, SumKind::kMd5, SumKind::kSha1};
  for (size_t k = 0; k < 3; ++k) {
    if (!json) {
      *p++ = ',';
      put_sum(p, *sums, kKinds[k]);
      continue;
    }
    p = put(p, kKeys[k]);
    char* quote = p++;
    if (put_sum(p, *sums, kKinds[k])) {
      *quote = '"';
      *p++ = '"';
    } else {
      p = put(quote, "null");
    }
  }
  return p;
}

// A file's record from its lead to its time.
char* put_file_head(char* p, ExportFormat format, std::string_view lead, std::string_view disk,
                    std::string_view path, const FileRec& f) {
  if (format == ExportFormat::kCsv) {
    p = put(p, lead);
    p = put(p, disk);
    *p++ = ',';
    p = put(p, path);
    *p++ = ',';
    return put_csv_file(p, f);
  }
  *p++ = '{';
  p = put(p, lead);
  p = put(p, "\"disk\":");
  p = put(p, disk);
  p = put(p, ",\"path\":");
  p = put(p, path);
  return put_json_file(p, f);
}

// A file's record up to its line end (and, in JSON, its closing brace).
char* put_file_fields(char* p, ExportFormat format, std::string_view lead, std::string_view disk,
                      std::string_view path, const FileRec& f) {
  p = put_file_head(p, format, lead, disk, path, f);
  return format == ExportFormat::kCsv ? put_csv_texts(p, f) : put_json_texts(p, f);
}

char* put_line_end(char* p, ExportFormat format) {
  if (format == ExportFormat::kJson) {
    *p++ = '}';
    *p++ = '\n';
  } else {
    *p++ = '\r';
    *p++ = '\n';
  }
  return p;
}

}  // namespace

size_t most_file_record(ExportFormat format, std::string_view lead, std::string_view disk,
                        std::string_view path, const FileRec& f) {
  const size_t texts = sizeof f.name + sizeof f.ext + text_size(f.category) + text_size(f.comment);
  return lead.size() + disk.size() + path.size() + kRecordFrame + kSumFields +
         (format == ExportFormat::kJson ? most_json_string(texts) + 8 : most_csv_field(texts) + 8);
}

char* put_file_record(char* p, ExportFormat format, std::string_view lead, std::string_view disk,
                      std::string_view path, const FileRec& f, const Sums* sums) {
  if (!f.category && !f.comment && (sums == nullptr || !sums->any())) {
    // Most files of most catalogues: everything after the time absent, in
    // one fixed piece.
    static constexpr std::string_view kCsvTail = ",,,,,\r\n";
    static constexpr std::string_view kJsonTail =
        ",\"category\":null,\"comment\":null,\"crc32\":null,\"md5\":null,\"sha1\":null}\n";
    p = put_file_head(p, format, lead, disk, path, f);
    if (format == ExportFormat::kCsv) return put(p, kCsvTail);
    return put(p, kJsonTail);
  }
  p = put_file_fields(p, format, lead, disk, path, f);
  p = put_sum_fields(p, format, sums);
  return put_line_end(p, format);
}

void append_file_record(std::string& out, ExportFormat format, std::string_view lead,
                        std::string_view disk, std::string_view path, const FileRec& f) {
  const size_t at = out.size();
  out.resize(at + most_file_record(format, lead, disk, path, f));
  char* p = put_file_fields(out.data() + at, format, lead, disk, path, f);
  p = put_line_end(p, format);
  out.resize(static_cast<size_t>(p - out.data()));
}

void append_sum_fields(std::string& out, ExportFormat format, const Sums* sums) {
  const size_t at = out.size() - 2;  // the line end, and a JSON object's brace
  out.resize(at + kSumFields + 2);
  char* p = put_sum_fields(out.data() + at, format, sums);
  p = put_line_end(p, format);
  out.resize(static_cast<size_t>(p - out.data()));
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
