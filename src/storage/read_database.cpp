#include "storage/read_database.h"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

#include "database/database.h"
#include "platform/byte_order.h"
#include "storage/record_codec.h"

namespace disklore {

namespace {

constexpr size_t kMagicSize = 9;
constexpr size_t kVersionSize = 7;

// The most bytes a file entry can take: the fixed part, two markers and
// two lines of the most a line read takes, its terminator included.
// Where a file entry's disk and subdirectory numbers are.
constexpr size_t kDiskOffset = 21;
constexpr size_t kSubdirOffset = 23;
constexpr size_t kLongestFileEntry = kFileFixedBytes + 2 * (1 + kLineBytes);
// What the scan reads in place from the start of an entry: the longest
// entry, and the last line's search a step past its end.
constexpr size_t kScanRoom = kLongestFileEntry + 8;

// A text line as the program holds it: up to a NUL, where the PC's string
// ended, so that a listing, a sort, a search and the export all see the
// same text.
std::string_view as_text(std::string_view line) {
  return line.substr(0, line.find('\0'));
}

// Where the line at `line` ends: its LF, or the last byte of the line
// buffer, read and lost, when there is none in it. Eight bytes a step, for
// the texts are mostly short and a library call costs more than the search;
// the bytes read past the buffer's room are within the scan's room.
size_t line_end(const uint8_t* line) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighs = 0x8080808080808080;
  for (size_t at = 0; at < kLineBytes; at += 8) {
    const uint64_t x = get_le64(line + at) ^ (kOnes * '\n');
    // The lowest high bit marks the first byte that was an LF.
    const uint64_t lf = (x - kOnes) & ~x & kHighs;
    if (lf != 0) {
      const size_t end = at + static_cast<size_t>(std::countr_zero(lf)) / 8;
      return end < kLineBytes ? end : kLineBytes - 1;
    }
  }
  return kLineBytes - 1;
}

// A marker and its text line read in place, as read_text() reads them from
// the stream: the line ends at an LF, or its last byte is read and lost when
// it fills the line buffer. The text is made out only when `wanted`. The
// bytes taken.
size_t text_in_place(const uint8_t* p, bool wanted, bool* present, std::string_view* text) {
  if (p[0] == kMarkerNone) return 1;
  const size_t end = line_end(p + 1);
  if (wanted) {
    *present = true;
    *text = as_text(std::string_view(reinterpret_cast<const char*>(p + 1), end));
  }
  return 1 + end + 1;
}

class Loader {
 public:
  Loader(Reader& in, const LoadLimits& limits, CoreMeter& core, LoadResult& r, FileVisitor* visitor)
      : in_(in),
        limits_(limits),
        core_(core),
        r_(r),
        fresh_(r.tables),
        visitor_(visitor),
        arena_(core) {}

  LoadOutcome run();

 private:
  LoadOutcome read_counts();
  LoadOutcome make_lists();
  LoadOutcome read_disks();
  LoadOutcome read_subdirs();
  LoadOutcome read_files();
  LoadOutcome scan_files(FileVisitor& files);
  // Whether a file's disk and subdirectory numbers index the tables, its
  // subdirectory one of its disk.
  bool numbers_fit(uint16_t disk, uint16_t subdir) const {
    return disk < r_.nv && subdir < r_.ns && (subdir == 0 || dirdisk_[subdir] == disk);
  }
  // A marker byte and, unless it is a blank, the text line after it.
  LoadOutcome read_text(Text* text);
  // The same, the line read into `line` and its text shown by `text`.
  LoadOutcome read_text_view(std::string& line, bool* present, std::string_view* text);
  // The same, the line passed over.
  LoadOutcome skip_text();
  // A scan's read error in a file entry: the entry's fixed part as read and
  // the subdirectories' disks left in the result for the damage report.
  LoadOutcome scan_failed(const FileFixed* fixed);

  Reader& in_;
  const LoadLimits& limits_;
  CoreMeter& core_;
  LoadResult& r_;
  LoadedTables& fresh_;
  FileVisitor* visitor_;  // none: every record is built and kept
  std::string line_, line2_;
  std::vector<uint16_t> dirdisk_;  // the scan's own, whatever the visitor takes
  // The records and texts of the file, carved one after another from one
  // arena; it lives on with them.
  Arena::Handle arena_;
};

// The magic and version lines are read as they always were (bit 7 cleared,
// 8Ah ends a line), so that every file that ever loaded still loads; the
// texts after them are read 8 bits clean.
LoadOutcome Loader::run() {
  if (!getln(in_, kMagicSize, &line_)) return LoadOutcome::kReadError;
  if (line_ != kDatabaseMagic) return LoadOutcome::kNotDatabase;
  if (!getln(in_, kVersionSize, &line_)) return LoadOutcome::kReadError;
  r_.version1 = !line_.empty() && line_[0] == '1';
  LoadOutcome o = read_counts();
  if (o == LoadOutcome::kComplete) o = make_lists();
  if (o == LoadOutcome::kComplete) o = read_disks();
  if (o == LoadOutcome::kComplete) o = read_subdirs();
  if (o != LoadOutcome::kComplete) return o;
  return visitor_ ? scan_files(*visitor_) : read_files();
}

LoadOutcome Loader::read_counts() {
  r_.nv = get_word(in_);
  if (r_.nv == kBadWord) return LoadOutcome::kReadError;
  r_.ns = get_word(in_);
  if (r_.ns == kBadWord) return LoadOutcome::kReadError;
  r_.nf = get_word(in_);
  if (r_.nf == kBadWord) return LoadOutcome::kReadError;
  if (r_.nv > limits_.maxdisks || r_.ns > limits_.maxsubdirs || r_.nf > limits_.maxfiles)
    return LoadOutcome::kTooLarge;
  // Every database holds "Root": a file without it is damaged.
  if (r_.ns == 0) return LoadOutcome::kReadError;
  return LoadOutcome::kComplete;
}

LoadOutcome Loader::make_lists() {
  fresh_.charge = make_owned_sized<char>(core_, table_bytes(r_.nf, r_.nv, r_.ns));
  if (!fresh_.charge) return LoadOutcome::kOutOfCore;
  fresh_.disks.reserve(r_.nv);
  fresh_.paths.reserve(r_.ns);
  fresh_.dirdisk.reserve(r_.ns);
  if (!visitor_) fresh_.files.reserve(r_.nf);
  return LoadOutcome::kComplete;
}

LoadOutcome Loader::read_disks() {
  for (uint16_t i = 0; i < r_.nv; ++i) {
    Owned<DiskRec> rec = make_owned_in<DiskRec>(arena_.get(), core_, sizeof(DiskRec));
    if (!rec) return LoadOutcome::kOutOfCore;
    DiskRec& d = *rec;
    fresh_.disks.push_back(std::move(rec));
    r_.progress.disk = i;
    // The volume name: 11 raw bytes, or fewer up to and including an LF.
    size_t got = 0;
    while (got < kVolumeNameBytes) {
      int c = in_.getc();
      if (c < 0) break;
      d.name[got++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (got == 0) return LoadOutcome::kReadError;
    DiskFixed fixed;
    if (in_.read(fixed.data(), fixed.size()) != fixed.size()) return LoadOutcome::kReadError;
    decode_disk_fixed(fixed, &d);
  }
  return LoadOutcome::kComplete;
}

// A damaged file must not leave a subdirectory of a disk that does not
// exist, nor break up one disk's run of subdirectories: both are read
// errors.
LoadOutcome Loader::read_subdirs() {
  for (uint16_t i = 0; i < r_.ns; ++i) {
    uint16_t disk = get_word(in_);
    if (disk == kBadWord) return LoadOutcome::kReadError;
    if (i > 0 && disk >= r_.nv) return LoadOutcome::kReadError;
    if (i > 1 && disk < fresh_.dirdisk[i - 1]) return LoadOutcome::kReadError;
    if (!getln8(in_, kLineBytes, &line_)) return LoadOutcome::kReadError;
    if (i == 0 && as_text(line_) != "Root") return LoadOutcome::kReadError;
    Text path = make_text_in(arena_.get(), core_, as_text(line_));
    if (!path) return LoadOutcome::kOutOfCore;
    fresh_.paths.push_back(std::move(path));
    fresh_.dirdisk.push_back(disk);
    r_.progress.subdir = i;
  }
  return LoadOutcome::kComplete;
}

// A file's disk and subdirectory numbers index the tables: out of range, or
// a subdirectory of another disk, is a read error.
LoadOutcome Loader::read_files() {
  for (uint16_t i = 0; i < r_.nf; ++i) {
    Owned<FileRec> rec = make_owned_in<FileRec>(arena_.get(), core_, sizeof(FileRec));
    if (!rec) return LoadOutcome::kOutOfCore;
    FileRec& f = *rec;
    fresh_.files.push_back(std::move(rec));
    r_.progress.file = i;
    r_.progress.file_fixed_read = false;
    FileFixed fixed;
    if (in_.read(fixed.data(), fixed.size()) != fixed.size()) return LoadOutcome::kReadError;
    decode_file_fixed(fixed, &f);
    r_.progress.file_fixed_read = true;
    if (f.disk >= r_.nv || f.subdir >= r_.ns ||
        (f.subdir != 0 && fresh_.dirdisk[f.subdir] != f.disk))
      return LoadOutcome::kReadError;
    LoadOutcome o = read_text(&f.comment);
    if (o != LoadOutcome::kComplete) return o;
    if (r_.version1) continue;  // version 1 has no category marker
    o = read_text(&f.category);
    if (o != LoadOutcome::kComplete) return o;
  }
  return LoadOutcome::kComplete;
}

// The checks of read_files(), each file's fixed part decoded into one
// record of the scan's own; the visitor builds a record only for a file it
// wants.
LoadOutcome Loader::scan_files(FileVisitor& files) {
  dirdisk_ = fresh_.dirdisk;
  files.begin_files(fresh_, r_.nf);
  const std::string_view prefix = files.name_prefix().substr(0, kFileFixedBytes);
  FileRec f;
  FileFixed fixed;
  uint16_t i = 0;
  while (i < r_.nf) {
    std::string_view buf = in_.buffered();
    if (buf.size() >= kScanRoom) {
      // Every entry the buffer holds whole, however long its texts, is read
      // in place, its numbers checked before anything else is looked at.
      const auto* start = reinterpret_cast<const uint8_t*>(buf.data());
      const uint8_t* p = start;
      const uint8_t* const last = start + buf.size() - kScanRoom;
      for (; i < r_.nf && p <= last; ++i) {
        r_.progress.file = i;
        r_.progress.file_fixed_read = true;
        if (!numbers_fit(get_le16(p + kDiskOffset), get_le16(p + kSubdirOffset))) {
          in_.take(static_cast<size_t>(p - start));
          std::memcpy(fixed.data(), p, fixed.size());
          return scan_failed(&fixed);
        }
        size_t same = 0;
        while (same < prefix.size() && p[same] == static_cast<uint8_t>(prefix[same])) ++same;
        bool wanted = same == prefix.size();
        if (wanted) {
          std::memcpy(fixed.data(), p, fixed.size());
          decode_file_fixed(fixed, &f);
          wanted = files.wants(i, f);
        }
        FileTexts texts;
        p += fixed.size();
        p += text_in_place(p, wanted, &texts.has_comment, &texts.comment);
        if (!r_.version1) p += text_in_place(p, wanted, &texts.has_category, &texts.category);
        if (wanted && !files.take(i, f, texts)) return LoadOutcome::kOutOfCore;
      }
      in_.take(static_cast<size_t>(p - start));
      continue;
    }
    r_.progress.file = i;
    r_.progress.file_fixed_read = false;
    if (in_.read(fixed.data(), fixed.size()) != fixed.size()) return scan_failed(nullptr);
    decode_file_fixed(fixed, &f);
    r_.progress.file_fixed_read = true;
    if (!numbers_fit(f.disk, f.subdir)) return scan_failed(&fixed);
    const bool wanted = files.wants(i, f);
    FileTexts texts;
    LoadOutcome o =
        wanted ? read_text_view(line_, &texts.has_comment, &texts.comment) : skip_text();
    if (o == LoadOutcome::kComplete && !r_.version1)
      o = wanted ? read_text_view(line2_, &texts.has_category, &texts.category) : skip_text();
    if (o != LoadOutcome::kComplete) return scan_failed(&fixed);
    if (wanted && !files.take(i, f, texts)) return LoadOutcome::kOutOfCore;
    ++i;
  }
  return LoadOutcome::kComplete;
}

LoadOutcome Loader::scan_failed(const FileFixed* fixed) {
  fresh_.dirdisk = dirdisk_;
  fresh_.files.clear();
  Owned<FileRec> rec = make_owned_in<FileRec>(arena_.get(), core_, sizeof(FileRec));
  if (rec && fixed) decode_file_fixed(*fixed, &*rec);
  if (rec) fresh_.files.push_back(std::move(rec));
  return LoadOutcome::kReadError;
}

LoadOutcome Loader::read_text_view(std::string& line, bool* present, std::string_view* text) {
  int marker = in_.getc();
  if (marker < 0) return LoadOutcome::kReadError;
  if (marker == kMarkerNone) return LoadOutcome::kComplete;
  if (!getln8(in_, kLineBytes, &line)) return LoadOutcome::kReadError;
  *present = true;
  *text = as_text(line);
  return LoadOutcome::kComplete;
}

LoadOutcome Loader::skip_text() {
  int marker = in_.getc();
  if (marker < 0) return LoadOutcome::kReadError;
  if (marker == kMarkerNone) return LoadOutcome::kComplete;
  return skipln8(in_, kLineBytes) ? LoadOutcome::kComplete : LoadOutcome::kReadError;
}

LoadOutcome Loader::read_text(Text* text) {
  int marker = in_.getc();
  if (marker < 0) return LoadOutcome::kReadError;
  if (marker == kMarkerNone) return LoadOutcome::kComplete;
  if (!getln8(in_, kLineBytes, &line_)) return LoadOutcome::kReadError;
  *text = make_text_in(arena_.get(), core_, as_text(line_));
  return *text ? LoadOutcome::kComplete : LoadOutcome::kOutOfCore;
}

}  // namespace

LoadResult read_database(Reader& in, const LoadLimits& limits, CoreMeter& core) {
  LoadResult result;
  result.outcome = Loader(in, limits, core, result, nullptr).run();
  return result;
}

LoadResult scan_database(Reader& in, const LoadLimits& limits, CoreMeter& core,
                         FileVisitor& files) {
  LoadResult result;
  result.outcome = Loader(in, limits, core, result, &files).run();
  return result;
}

}  // namespace disklore
