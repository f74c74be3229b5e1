#include "storage/read_database.h"

#include <bit>
#include <cstring>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/database.h"
#include "platform/byte_order.h"
#include "storage/record_codec.h"

namespace disklore {

namespace {

constexpr size_t kMagicSize = 9;
constexpr size_t kVersionSize = 7;

// The most bytes a file entry can take: the fixed part, two markers and
// two lines of the most a line read takes, its terminator included.
constexpr size_t kLongestFileEntry = kFileFixedBytes + 2 * (1 + kLineBytes);
// What a loaded file takes in core on the whole: its record and its
// charge, and its texts' share.
constexpr size_t kRecordBytesAFile = kChargeHeader<FileRec> + sizeof(FileRec) + 32;
// Where a file entry's disk and subdirectory numbers are.
constexpr size_t kDiskOffset = 21;
constexpr size_t kSubdirOffset = 23;
// What the scan reads in place from the start of an entry: the longest
// entry, and the last line's search a step past its end (32 bytes from a
// line's start, 8 from its last step).
constexpr size_t kScanRoom = kLongestFileEntry + 32;
// The same for a subdirectory entry: its disk number and the longest line.
constexpr size_t kSubdirRoom = 2 + kLineBytes + 32;

// A text line as the program holds it: up to a NUL, where the PC's string
// ended, so that a listing, a sort, a search and the export all see the
// same text.
std::string_view as_text(std::string_view line) {
  return line.substr(0, line.find('\0'));
}

// The bytes among the 32 at `p` that equal `c`, as bits, the first byte
// lowest: two 16-byte compares where the machine has them.
inline uint32_t bytes_equal_32(const uint8_t* p, uint8_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const auto lo_bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(lo, wanted)));
  const auto hi_bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(hi, wanted)));
  return lo_bits | hi_bits << 16;
#else
  uint32_t bits = 0;
  for (uint32_t i = 0; i < 32; ++i) bits |= static_cast<uint32_t>(p[i] == c) << i;
  return bits;
#endif
}

// Where a line longer than 31 bytes ends: its LF, or the last byte of the
// line buffer, read and lost, when there is none in it. Eight bytes a step.
size_t long_line_end(const uint8_t* line) {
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

// Where the line at `line` ends, as long_line_end() says. The texts are
// mostly short: one look at their first 32 bytes finds the LF, with no
// loop whose end the processor must guess; the bytes read past the line
// are within the scan's room.
inline size_t line_end(const uint8_t* line) {
  const uint32_t lf = bytes_equal_32(line, '\n');
  if (lf != 0) [[likely]]
    return static_cast<size_t>(std::countr_zero(lf));
  return long_line_end(line);
}

// The text of the line at `line` that ends at `end`, up to a NUL as
// as_text() cuts it: a short line's NUL is in the 32 bytes looked at.
inline std::string_view line_text(const uint8_t* line, size_t end) {
  const auto* chars = reinterpret_cast<const char*>(line);
  if (end >= 32) return as_text(std::string_view(chars, end));
  const uint32_t nul = bytes_equal_32(line, 0) & ((uint32_t{1} << end) - 1);
  return std::string_view(chars, nul != 0 ? static_cast<size_t>(std::countr_zero(nul)) : end);
}

// A marker and its text line read in place, as read_text() reads them from
// the stream: the line ends at an LF, or its last byte is read and lost when
// it fills the line buffer. The text is made out only when `wanted`. The
// bytes taken.
inline size_t text_in_place(const uint8_t* p, bool wanted, bool* present, std::string_view* text) {
  if (p[0] == kMarkerNone) return 1;
  const size_t end = line_end(p + 1);
  if (wanted) {
    *present = true;
    *text = line_text(p + 1, end);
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
  // Subdirectory `i` of `disk` with its path, checked and kept.
  LoadOutcome take_subdir(uint16_t i, uint16_t disk, std::string_view path);
  LoadOutcome read_files();
  // File `i` read whole from the buffer at `p`, which moves past it.
  LoadOutcome file_in_place(uint16_t i, const uint8_t*& p);
  // File `i` read from the stream, wherever the buffer ends.
  LoadOutcome file_from_stream(uint16_t i);
  LoadOutcome scan_files(FileVisitor& files);
  LoadOutcome scan_buffered(FileVisitor& files, std::string_view prefix, uint16_t& i);
  bool visit_in_place(FileVisitor& files, uint16_t index, const uint8_t*& p);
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
  FileRec visited_;                // the fixed part of the file a scan offers
  std::vector<uint16_t> dirdisk_;  // the files' own, whatever a visitor takes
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
  dirdisk_ = fresh_.dirdisk;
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
  if (!visitor_) {
    fresh_.files.reserve(r_.nf);
    // The records and, for about two files in three, a text or two.
    arena_.get()->expect(size_t{r_.nf} * kRecordBytesAFile);
  }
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
  uint16_t i = 0;
  while (i < r_.ns) {
    const std::string_view buf = in_.buffered();
    if (buf.size() >= kSubdirRoom) {
      // Every entry the buffer holds whole is read in place.
      const auto* const start = reinterpret_cast<const uint8_t*>(buf.data());
      const uint8_t* p = start;
      const uint8_t* const last = start + buf.size() - kSubdirRoom;
      LoadOutcome o = LoadOutcome::kComplete;
      for (; i < r_.ns && p <= last && o == LoadOutcome::kComplete; ++i) {
        const uint16_t disk = get_le16(p);
        const size_t end = line_end(p + 2);
        o = take_subdir(i, disk, line_text(p + 2, end));
        p += 2 + end + 1;
      }
      in_.take(static_cast<size_t>(p - start));
      if (o != LoadOutcome::kComplete) return o;
      continue;
    }
    const uint16_t disk = get_word(in_);
    if (disk == kBadWord || !getln8(in_, kLineBytes, &line_)) return LoadOutcome::kReadError;
    const LoadOutcome o = take_subdir(i, disk, as_text(line_));
    if (o != LoadOutcome::kComplete) return o;
    ++i;
  }
  return LoadOutcome::kComplete;
}

// A disk number of FFFFh reads as the end of the file, as get_word() has it.
LoadOutcome Loader::take_subdir(uint16_t i, uint16_t disk, std::string_view path) {
  if (disk == kBadWord) return LoadOutcome::kReadError;
  if (i > 0 && disk >= r_.nv) return LoadOutcome::kReadError;
  if (i > 1 && disk < fresh_.dirdisk[i - 1]) return LoadOutcome::kReadError;
  if (i == 0 && path != "Root") return LoadOutcome::kReadError;
  Text text = make_text_in(arena_.get(), core_, path);
  if (!text) return LoadOutcome::kOutOfCore;
  fresh_.paths.push_back(std::move(text));
  fresh_.dirdisk.push_back(disk);
  r_.progress.subdir = i;
  return LoadOutcome::kComplete;
}

// A file's disk and subdirectory numbers index the tables: out of range, or
// a subdirectory of another disk, is a read error. Every entry the reader's
// buffer holds whole is read in place, as the scan reads it; an entry that
// may cross the buffer's end is read from the stream, byte by byte in
// effect, with the same result.
LoadOutcome Loader::read_files() {
  uint16_t i = 0;
  while (i < r_.nf) {
    std::string_view buf = in_.buffered();
    if (buf.size() >= kScanRoom) {
      const auto* start = reinterpret_cast<const uint8_t*>(buf.data());
      const uint8_t* p = start;
      const uint8_t* const last = start + buf.size() - kScanRoom;
      LoadOutcome o = LoadOutcome::kComplete;
      for (; i < r_.nf && p <= last && o == LoadOutcome::kComplete; ++i) o = file_in_place(i, p);
      in_.take(static_cast<size_t>(p - start));
      if (o != LoadOutcome::kComplete) return o;
      continue;
    }
    LoadOutcome o = file_from_stream(i);
    if (o != LoadOutcome::kComplete) return o;
    ++i;
  }
  return LoadOutcome::kComplete;
}

LoadOutcome Loader::file_in_place(uint16_t i, const uint8_t*& p) {
  Owned<FileRec> rec = make_owned_in<FileRec>(arena_.get(), core_, sizeof(FileRec));
  if (!rec) return LoadOutcome::kOutOfCore;
  FileRec& f = *rec;
  fresh_.files.push_back(std::move(rec));
  r_.progress.file = i;
  r_.progress.file_fixed_read = true;
  FileFixed fixed;
  std::memcpy(fixed.data(), p, fixed.size());
  decode_file_fixed(fixed, &f);
  if (!numbers_fit(f.disk, f.subdir)) return LoadOutcome::kReadError;
  p += fixed.size();
  FileTexts texts;
  p += text_in_place(p, true, &texts.has_comment, &texts.comment);
  if (!r_.version1) p += text_in_place(p, true, &texts.has_category, &texts.category);
  if (texts.has_comment && !(f.comment = make_text_in(arena_.get(), core_, texts.comment)))
    return LoadOutcome::kOutOfCore;
  if (texts.has_category && !(f.category = make_text_in(arena_.get(), core_, texts.category)))
    return LoadOutcome::kOutOfCore;
  return LoadOutcome::kComplete;
}

LoadOutcome Loader::file_from_stream(uint16_t i) {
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
  if (!numbers_fit(f.disk, f.subdir)) return LoadOutcome::kReadError;
  LoadOutcome o = read_text(&f.comment);
  if (o != LoadOutcome::kComplete || r_.version1) return o;  // version 1 has no category marker
  return read_text(&f.category);
}

// The checks of read_files(), each file's fixed part decoded into one
// record of the scan's own; the visitor builds a record only for a file it
// wants.
LoadOutcome Loader::scan_files(FileVisitor& files) {
  files.begin_files(fresh_, r_.nf);
  const std::string_view prefix = files.name_prefix().substr(0, kFileFixedBytes);
  FileRec f;
  FileFixed fixed;
  uint16_t i = 0;
  while (i < r_.nf) {
    if (in_.buffered().size() >= kScanRoom) {
      const LoadOutcome o = scan_buffered(files, prefix, i);
      if (o != LoadOutcome::kComplete) return o;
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
    if (wanted && files.texts_wanted(texts) && !files.take(i, f, texts))
      return LoadOutcome::kOutOfCore;
    ++i;
  }
  return LoadOutcome::kComplete;
}

// Every entry the buffer holds whole, however long its texts, is read in
// place, its numbers checked before anything else is looked at; the
// texts of a file whose name does not begin with `prefix`, or of any file
// when the visitor wants none within the buffer, are passed over by their
// line ends alone. The counts and tables are held in locals, and
// the progress is noted where the loop stops, so that the loop itself
// stores nothing. `i` moves on past the entries read.
LoadOutcome Loader::scan_buffered(FileVisitor& files, std::string_view prefix, uint16_t& i) {
  const std::string_view buf = in_.buffered();
  const auto* const start = reinterpret_cast<const uint8_t*>(buf.data());
  const uint8_t* p = start;
  const uint8_t* const last = start + buf.size() - kScanRoom;
  const uint16_t nv = r_.nv, ns = r_.ns, nf = r_.nf;
  const uint16_t* const dirdisk = dirdisk_.data();
  const bool version1 = r_.version1;
  const auto* const lead = reinterpret_cast<const uint8_t*>(prefix.data());
  const size_t lead_size = prefix.size();
  const bool any = files.may_want_within(buf);
  uint16_t k = i;
  LoadOutcome o = LoadOutcome::kComplete;
  for (; k < nf && p <= last; ++k) {
    const uint16_t disk = get_le16(p + kDiskOffset);
    const uint16_t subdir = get_le16(p + kSubdirOffset);
    if (!(disk < nv && subdir < ns && (subdir == 0 || dirdisk[subdir] == disk))) [[unlikely]] {
      r_.progress.file = k;
      r_.progress.file_fixed_read = true;
      in_.take(static_cast<size_t>(p - start));
      FileFixed fixed;
      std::memcpy(fixed.data(), p, fixed.size());
      i = k;
      return scan_failed(&fixed);
    }
    size_t same = 0;
    while (same < lead_size && p[same] == lead[same]) ++same;
    if (same == lead_size && any) {
      if (!visit_in_place(files, k, p)) {
        o = LoadOutcome::kOutOfCore;
        ++k;
        break;
      }
      continue;
    }
    p += kFileFixedBytes;
    p += text_in_place(p, false, nullptr, nullptr);
    if (!version1) p += text_in_place(p, false, nullptr, nullptr);
  }
  r_.progress.file = k - 1;
  r_.progress.file_fixed_read = true;
  in_.take(static_cast<size_t>(p - start));
  i = k;
  return o;
}

// A file whose name may be wanted: its texts made out and offered, then
// its fixed part decoded and offered, and if both are wanted, the file
// handed over. `p` moves past the entry; false when the visitor could not
// keep it.
bool Loader::visit_in_place(FileVisitor& files, uint16_t index, const uint8_t*& p) {
  const uint8_t* const fixed_at = p;
  FileTexts texts;
  p += kFileFixedBytes;
  p += text_in_place(p, true, &texts.has_comment, &texts.comment);
  if (!r_.version1) p += text_in_place(p, true, &texts.has_category, &texts.category);
  if (!files.texts_wanted(texts)) return true;
  FileFixed fixed;
  std::memcpy(fixed.data(), fixed_at, fixed.size());
  FileRec& f = visited_;
  decode_file_fixed(fixed, &f);
  return !files.wants(index, f) || files.take(index, f, texts);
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
