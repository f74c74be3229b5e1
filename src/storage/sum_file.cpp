#include "storage/sum_file.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace disklore {

namespace {

constexpr size_t kFields = 10;
// A disk is read from one image, or a CUE set of at most 99 tracks and its
// sheet, with the container around it: more lines than this for one disk
// are no image of it.
constexpr size_t kMostImages = 128;

bool is_control(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

void escape_into(std::string& out, std::string_view text) {
  for (unsigned char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (is_control(c)) {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
          out += hex;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool unescape(std::string_view field, std::string* out) {
  // Most texts hold no backslash: taken as they are, into the room the
  // string already has.
  const void* first = field.empty() ? nullptr : std::memchr(field.data(), '\\', field.size());
  if (!first) {
    out->assign(field);
    return true;
  }
  const auto plain = static_cast<size_t>(static_cast<const char*>(first) - field.data());
  out->assign(field.substr(0, plain));
  for (size_t i = plain; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out->push_back(field[i]);
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case 't':
        out->push_back('\t');
        break;
      case 'r':
        out->push_back('\r');
        break;
      case 'n':
        out->push_back('\n');
        break;
      case '\\':
        out->push_back('\\');
        break;
      case 'x': {
        if (field.size() - i < 3) return false;
        const int hi = hex_digit(field[i + 1]), lo = hex_digit(field[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<char>(hi << 4 | lo));
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool parse_number(std::string_view text, uint64_t most, uint64_t* out) {
  if (text.empty() || text.size() > 20) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    if (n > (most - d) / 10) return false;
    n = n * 10 + d;
  }
  *out = n;
  return true;
}

// "YYYY-MM-DD" of the packed fields as they are: year 1980 to 2107,
// month 0 to 15, day 0 to 31.
bool parse_date(std::string_view t, uint16_t* packed) {
  uint64_t y = 0, m = 0, d = 0;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !parse_number(t.substr(0, 4), 9999, &y) ||
      !parse_number(t.substr(5, 2), 99, &m) || !parse_number(t.substr(8, 2), 99, &d))
    return false;
  if (y < 1980 || y > 1980 + 127 || m > 15 || d > 31) return false;
  *packed = static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d);
  return true;
}

// "HH:MM:SS" of the packed fields: hours 0 to 31, minutes 0 to 63, even
// seconds 0 to 62.
bool parse_time(std::string_view t, uint16_t* packed) {
  uint64_t h = 0, m = 0, s = 0;
  if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !parse_number(t.substr(0, 2), 99, &h) ||
      !parse_number(t.substr(3, 2), 99, &m) || !parse_number(t.substr(6, 2), 99, &s))
    return false;
  if (h > 31 || m > 63 || s > 62 || s % 2 != 0) return false;
  *packed = static_cast<uint16_t>(h << 11 | m << 5 | s / 2);
  return true;
}

void append_date(std::string& out, uint16_t d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1980u + (d >> 9), (d >> 5) & 15u, d & 31u);
  out += text;
}

void append_time(std::string& out, uint16_t t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", t >> 11, (t >> 5) & 63u, (t & 31u) * 2);
  out += text;
}

// Fields 1 to 7 of a line, as written: the key its records are found by.
void append_key(std::string& out, const SumLine& l) {
  const bool file = l.kind == SumLine::Kind::kFile;
  out += file ? "file\t" : "image\t";
  escape_into(out, l.disk);
  out += '\t';
  if (file) escape_into(out, l.subdir);
  out += '\t';
  escape_into(out, l.name);
  out += '\t';
  out += std::to_string(l.size);
  out += '\t';
  if (file) append_date(out, l.date);
  out += '\t';
  if (file) append_time(out, l.time);
}

void append_line(std::string& out, const SumLine& l) {
  append_key(out, l);
  for (SumKind k : {SumKind::kCrc32, SumKind::kMd5, SumKind::kSha1}) {
    out += '\t';
    out += sum_hex(l.sums, k);
  }
  out += '\n';
}

// A disk's name as the lines give it: without the blanks that fill it.
std::string disk_name(const DiskRec& d) {
  std::string_view n = d.name_sv();
  while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
  return std::string(n);
}

SumLine line_of_file(const SumRecords& r, const FileRec& f) {
  SumLine l;
  l.kind = SumLine::Kind::kFile;
  l.disk = f.disk < r.disks.size() ? disk_name(*r.disks[f.disk]) : std::string();
  l.subdir = f.subdir == 0 || f.subdir >= r.paths.size() || !r.paths[f.subdir]
                 ? std::string("\\")
                 : r.paths[f.subdir]->str();
  l.name = std::string(f.name_sv());
  if (!f.ext_sv().empty()) {
    l.name.push_back('.');
    l.name.append(f.ext_sv());
  }
  l.size = f.size;
  l.date = f.date;
  l.time = f.time;
  return l;
}

SumLine line_of_image(const DiskRec& d, const ImageSums& image) {
  SumLine l;
  l.kind = SumLine::Kind::kImage;
  l.disk = disk_name(d);
  l.name = image.name;
  l.size = image.size;
  l.sums = image.sums;
  return l;
}

std::string key_of(const SumLine& l) {
  std::string key;
  append_key(key, l);
  return key;
}

struct Split {
  std::string_view field[kFields];
  size_t count = 0;
};

constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;

// The high bit of each byte of an 8-byte word that is below 0x20 or equal
// to 0x7F, each told apart from its neighbours (no carry crosses a byte).
uint64_t control_bytes(uint64_t v) {
  const uint64_t low = v & ~kHigh;
  const uint64_t below = ~((low + kOnes * 0x60) | v) & kHigh;
  const uint64_t del = (low + kOnes) & ~v & kHigh;
  return below | del;
}

// The high bit of each byte of the word that is a tab.
uint64_t tab_bytes(uint64_t v) {
  const uint64_t x = v ^ (kOnes * '\t');
  return ~(((x & ~kHigh) + ~kHigh) | x) & kHigh;
}

// The fields of a line in one pass, eight bytes at a time, which also
// finds its first control byte other than a tab: false with *bad set when
// there is one. More than kFields fields give a count of kFields + 1.
bool split(std::string_view text, Split* s, unsigned char* bad) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t start = 0, i = 0;
  s->count = 0;
  auto part = [&](size_t tab) {
    if (s->count < kFields) s->field[s->count] = std::string_view(p + start, tab - start);
    if (s->count <= kFields) ++s->count;
    start = tab + 1;
  };
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, p + i, 8);
    const uint64_t control = control_bytes(v);
    if (control == 0) continue;
    uint64_t tabs = tab_bytes(v);
    const uint64_t other = control & ~tabs;
    if (other != 0) tabs &= (other & -other) - 1;  // the tabs before it
    for (; tabs != 0; tabs &= tabs - 1) part(i + static_cast<size_t>(std::countr_zero(tabs)) / 8);
    if (other != 0) {
      *bad = static_cast<unsigned char>(p[i + static_cast<size_t>(std::countr_zero(other)) / 8]);
      return false;
    }
  }
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (!is_control(c)) continue;
    if (c != '\t') {
      *bad = c;
      return false;
    }
    part(i);
  }
  part(n);
  return true;
}

}  // namespace

std::string sum_file_name(std::string_view catalogue) {
  return std::string(catalogue) + ".SUM";
}

SumLine sum_line_of_file(const SumRecords& records, const FileRec& file) {
  return line_of_file(records, file);
}

std::string sum_key(const SumLine& line) {
  return key_of(line);
}

SumRecords records_of(const Database& db) {
  return SumRecords{std::span<const Owned<DiskRec>>(db.disktab.data(), db.nv),
                    std::span<const Text>(db.dirnames.data(), db.ns),
                    std::span<const Owned<FileRec>>(db.filetab.data(), db.nf)};
}

SumRecords records_of(const LoadedTables& tables) {
  return SumRecords{tables.disks, tables.paths, tables.files};
}

bool parse_sum_line(std::string_view text, SumLine* line, std::string* why) {
  Split s;
  unsigned char bad = 0;
  if (!split(text, &s, &bad)) {
    char what[48];
    std::snprintf(what, sizeof what, "a control byte %02Xh", bad);
    *why = what;
    return false;
  }
  if (s.count != kFields) {
    *why = "not " + std::to_string(kFields) + " fields parted by tabs";
    return false;
  }
  // Filled in place: its strings keep their room from line to line.
  SumLine& l = *line;
  l.date = 0;
  l.time = 0;
  l.sums = Sums{};
  if (s.field[0] == "file") {
    l.kind = SumLine::Kind::kFile;
  } else if (s.field[0] == "image") {
    l.kind = SumLine::Kind::kImage;
  } else {
    *why = "the kind is neither image nor file";
    return false;
  }
  const bool file = l.kind == SumLine::Kind::kFile;
  if (!unescape(s.field[1], &l.disk) || !unescape(s.field[2], &l.subdir) ||
      !unescape(s.field[3], &l.name)) {
    *why = "a backslash begins no escape";
    return false;
  }
  if (!parse_number(s.field[4], file ? UINT32_MAX : UINT64_MAX, &l.size)) {
    *why = "the size is no number";
    return false;
  }
  if (file ? !parse_date(s.field[5], &l.date) || !parse_time(s.field[6], &l.time)
           : !s.field[2].empty() || !s.field[5].empty() || !s.field[6].empty()) {
    *why = file ? "the date or time is not YYYY-MM-DD HH:MM:SS"
                : "an image line with a path, date or time";
    return false;
  }
  static constexpr const char* kNames[] = {"CRC32 is not 8", "MD5 is not 32", "SHA-1 is not 40"};
  const SumKind kinds[] = {SumKind::kCrc32, SumKind::kMd5, SumKind::kSha1};
  for (size_t k = 0; k < 3; ++k) {
    const std::string_view hex = s.field[7 + k];
    if (!hex.empty() && !parse_sum_hex(hex, kinds[k], &l.sums)) {
      *why = std::string("the ") + kNames[k] + " hex digits";
      return false;
    }
  }
  return true;
}

SumReader::Raw SumReader::raw_line() {
  buf_.clear();
  // A line whole in the buffer is taken where it lies, copied nowhere; it
  // stays there until the buffer is next refilled, by the next line.
  {
    const std::string_view b = in_.buffered();
    if (b.empty()) return Raw::kEnd;
    const void* lf = std::memchr(b.data(), '\n', std::min(b.size(), kSumLineLimit + 1));
    if (lf) {
      const auto n = static_cast<size_t>(static_cast<const char*>(lf) - b.data());
      line_ = b.substr(0, n);
      in_.take(n + 1);
      return Raw::kLine;
    }
  }
  bool too_long = false, any = false;
  for (;;) {
    const std::string_view b = in_.buffered();
    if (b.empty()) {
      if (!any) return Raw::kEnd;
      return too_long ? Raw::kTooLong : Raw::kCut;
    }
    any = true;
    const size_t lf = b.find('\n');
    const std::string_view chunk = lf == std::string_view::npos ? b : b.substr(0, lf);
    if (!too_long && buf_.size() + chunk.size() > kSumLineLimit) {
      too_long = true;
      buf_.clear();
      buf_.shrink_to_fit();
    }
    if (!too_long) buf_.append(chunk);
    in_.take(chunk.size() + (lf == std::string_view::npos ? 0 : 1));
    if (lf != std::string_view::npos) break;
  }
  line_ = buf_;
  return too_long ? Raw::kTooLong : Raw::kLine;
}

SumReader::Next SumReader::next(SumLine* line, std::string* why) {
  for (;;) {
    if (ended_) return Next::kEnd;
    const Raw raw = raw_line();
    if (raw == Raw::kEnd) {
      ended_ = true;
      if (versioned_) return Next::kEnd;
      versioned_ = true;
      line_no_ = 1;
      *why = "the file is empty, without its version line";
      return Next::kBad;
    }
    ++line_no_;
    if (!versioned_) {
      versioned_ = true;
      if (raw == Raw::kLine && line_ == kSumVersionLine) continue;
      ended_ = true;
      *why = std::string("the first line is not \"") + kSumVersionLine + "\"";
      return Next::kBad;
    }
    switch (raw) {
      case Raw::kTooLong:
        *why = "the line is longer than " + std::to_string(kSumLineLimit) + " bytes";
        return Next::kBad;
      case Raw::kCut:
        ended_ = true;
        *why = "the line is cut short: the file ends before its line end";
        return Next::kBad;
      case Raw::kLine:
      case Raw::kEnd:
        break;
    }
    return parse_sum_line(line_, line, why) ? Next::kLine : Next::kBad;
  }
}

namespace {

// The records the lines are matched to: each file key's records in
// catalogue order with the number of lines of the key taken so far, and
// each disk name's disks.
class LineMatcher {
 public:
  explicit LineMatcher(const SumRecords& r) {
    for (const Owned<FileRec>& f : r.files)
      files_[key_of(line_of_file(r, *f))].records.push_back(f.get());
    for (const Owned<DiskRec>& d : r.disks) disks_[disk_name(*d)].push_back(d.get());
    most_image_keys_ = r.disks.size() * kMostImages;
  }

  // The line's record, or false with *why set.
  bool take(const SumLine& l, SumTable& into, std::string* why) {
    if (l.kind == SumLine::Kind::kFile) {
      auto it = files_.find(key_of(l));
      if (it == files_.end() || it->second.taken == it->second.records.size()) {
        *why = "no file of the catalogue matches it";
        return false;
      }
      const FileRec* rec = it->second.records[it->second.taken++];
      if (l.sums.any()) into.set_file(*rec, l.sums);
      return true;
    }
    auto it = disks_.find(l.disk);
    if (it == disks_.end()) {
      *why = "no disk of the catalogue matches it";
      return false;
    }
    // Each key counts its lines: as many keys as the disks can have images,
    // and no more, whatever the file holds.
    const std::string key = key_of(l);
    if (!image_lines_.contains(key) && image_lines_.size() >= most_image_keys_) {
      *why = "more image lines than the disks have";
      return false;
    }
    size_t& n = image_lines_[key];
    if (n == it->second.size()) {
      *why = "no disk of the catalogue matches it";
      return false;
    }
    const DiskRec* disk = it->second[n++];
    DiskImages& images = images_[disk];
    if (images.size() == kMostImages) {
      *why = "more image lines than one disk has";
      return false;
    }
    if (l.sums.any()) images.push_back(ImageSums{l.name, l.size, l.sums});
    return true;
  }

  void finish(SumTable& into) {
    for (auto& [disk, images] : images_) into.set_images(*disk, std::move(images));
  }

 private:
  struct FileSlots {
    std::vector<const FileRec*> records;
    size_t taken = 0;
  };
  std::unordered_map<std::string, FileSlots> files_;
  std::unordered_map<std::string, std::vector<const DiskRec*>> disks_;
  std::unordered_map<std::string, size_t> image_lines_;
  size_t most_image_keys_ = 0;
  std::unordered_map<const DiskRec*, DiskImages> images_;
};

void note(SumLoad& load, uint64_t line, std::string why) {
  load.damaged = true;
  ++load.dropped;
  if (load.notices.size() < kSumNoticesKept)
    load.notices.push_back(SumNotice{line, std::move(why)});
}

}  // namespace

SumLoad read_sums(Reader& in, const SumRecords& records, SumTable& into) {
  SumLoad load;
  LineMatcher matcher(records);
  SumReader reader(in);
  SumLine line;
  std::string why;
  for (;;) {
    const SumReader::Next n = reader.next(&line, &why);
    if (n == SumReader::Next::kEnd) break;
    if (n == SumReader::Next::kBad) {
      note(load, reader.line_number(), why);
      continue;
    }
    if (!matcher.take(line, into, &why)) {
      note(load, reader.line_number(), why);
      continue;
    }
    ++load.attached;
  }
  matcher.finish(into);
  return load;
}

std::string sum_notice_text(std::string_view file, const SumNotice& notice) {
  std::string text(file);
  if (notice.line > 0) text += " line " + std::to_string(notice.line);
  return text + ": " + notice.why;
}

namespace {

// The lines of the files: one per file with checksums, and one with none
// for a file without them that shares its key with a later file that has
// them, so that the n-th line of a key stays the n-th record's.
bool write_files(const SumRecords& r, const SumTable& sums, Writer& out) {
  std::unordered_map<std::string, size_t> last;  // key -> the last file with checksums
  for (size_t f = 0; f < r.files.size(); ++f)
    if (sums.file(*r.files[f])) last[key_of(line_of_file(r, *r.files[f]))] = f;
  std::string text;
  for (size_t f = 0; f < r.files.size(); ++f) {
    const FileRec& rec = *r.files[f];
    const Sums* s = sums.file(rec);
    SumLine l = line_of_file(r, rec);
    if (!s) {
      auto it = last.find(key_of(l));
      if (it == last.end() || it->second < f) continue;
    } else {
      l.sums = *s;
    }
    text.clear();
    append_line(text, l);
    if (!out.write(text.data(), text.size())) return false;
  }
  return true;
}

// The lines of the images, disk by disk; a disk that shares its name with
// a later disk with an image it lacks has a line with none for it.
bool write_images(const SumRecords& r, const SumTable& sums, Writer& out) {
  std::unordered_map<std::string, size_t> last;  // key -> the last disk with it
  std::unordered_map<std::string, std::vector<std::string>> keys_of_name;
  std::unordered_map<std::string, size_t> disks_of_name;
  for (const Owned<DiskRec>& d : r.disks) ++disks_of_name[disk_name(*d)];
  for (size_t d = 0; d < r.disks.size(); ++d) {
    const std::string name = disk_name(*r.disks[d]);
    for (const ImageSums& image : sums.images(*r.disks[d])) {
      const std::string key = key_of(line_of_image(*r.disks[d], image));
      if (disks_of_name[name] > 1 && !last.contains(key)) keys_of_name[name].push_back(key);
      last[key] = d;
    }
  }
  std::string text;
  for (size_t d = 0; d < r.disks.size(); ++d) {
    const DiskRec& disk = *r.disks[d];
    std::vector<std::string> own;
    for (const ImageSums& image : sums.images(disk)) {
      const SumLine l = line_of_image(disk, image);
      own.push_back(key_of(l));
      text.clear();
      append_line(text, l);
      if (!out.write(text.data(), text.size())) return false;
    }
    auto shared = keys_of_name.find(disk_name(disk));
    if (shared == keys_of_name.end()) continue;
    for (const std::string& key : shared->second) {
      if (last[key] <= d || std::find(own.begin(), own.end(), key) != own.end()) continue;
      text = key + "\t\t\t\n";
      if (!out.write(text.data(), text.size())) return false;
    }
  }
  return true;
}

}  // namespace

bool write_sums(const SumRecords& records, const SumTable& sums, Stream& out) {
  Writer w(out);
  bool ok = putln(kSumVersionLine, w) == 0 && write_images(records, sums, w) &&
            write_files(records, sums, w);
  return w.drain() && ok;
}

bool has_sums(const SumRecords& records, const SumTable& sums) {
  if (sums.empty()) return false;
  for (const Owned<DiskRec>& d : records.disks)
    if (!sums.images(*d).empty()) return true;
  for (const Owned<FileRec>& f : records.files)
    if (sums.file(*f)) return true;
  return false;
}

}  // namespace disklore
