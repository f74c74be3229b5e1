#pragma once
// The checksums file beside a catalogue: GAMES.DIR keeps its checksums in
// GAMES.DIR.SUM (and GAMES.BAK in GAMES.BAK.SUM), a text a person and a
// script can read. The first line is the version line, then one line per
// image and per file, ten fields parted by tabs, every line ended by an LF:
//
//   field  image line                 file line
//   1      "image"                    "file"
//   2      disk name                  disk name (without the blanks that fill it to 11)
//   3      empty                      subdirectory path ("\" for the root, \GAMES\OLD)
//   4      image name ("HD.VHD:2")    NAME.EXT (NAME alone without an extension)
//   5      size in bytes              size in bytes
//   6      empty                      date, YYYY-MM-DD (the packed fields, as they are)
//   7      empty                      time, HH:MM:SS
//   8      CRC32, 8 hex digits        the same three, lower-case hex,
//   9      MD5, 32 hex digits         each empty when unknown
//   10     SHA-1, 40 hex digits
//
// Texts are the catalogue's code page 437 bytes; a tab, CR, LF and
// backslash are written \t, \r, \n and \\, any other control byte \xHH.
// Fields 1 to 7 are a line's key. When records share a key (two copies of
// a file in one folder of an appended tarball, two disks of one name) the
// n-th line of the key belongs to the n-th record of it in catalogue order;
// a record without checksums before one with them has a line with the three
// empty, so that the count stays right. A disk's image lines come in the
// order of its DiskImages.
//
// The reader is bounded: a line longer than kSumLineLimit bytes, a line cut
// short by the end of the file, a control byte, a field of the wrong form
// or a line no record matches is dropped with a notice naming its line,
// and the rest is kept. Nothing in the file can cost more memory than the
// catalogue's own records and a line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/checksums.h"
#include "database/database.h"
#include "lineio/stream_io.h"
#include "platform/files.h"
#include "storage/read_database.h"

namespace disklore {

inline constexpr char kSumVersionLine[] = "DISKLORE CHECKSUMS 1";
inline constexpr size_t kSumLineLimit = 4096;
// The notices a reading keeps word for word; the rest are counted.
inline constexpr size_t kSumNoticesKept = 20;

// The checksums file of a catalogue: its name with ".SUM" added.
std::string sum_file_name(std::string_view catalogue);

// The records a checksums file is read against or written from: a
// database's tables up to their counts, or the lists a load made.
struct SumRecords {
  std::span<const Owned<DiskRec>> disks;
  std::span<const Text> paths;
  std::span<const Owned<FileRec>> files;
};
SumRecords records_of(const Database& db);
SumRecords records_of(const LoadedTables& tables);

// One line of the file, its texts unescaped.
struct SumLine {
  enum class Kind { kImage, kFile };
  Kind kind = Kind::kFile;
  std::string disk, subdir, name;
  uint64_t size = 0;
  uint16_t date = 0, time = 0;  // packed, file lines only
  Sums sums;                    // none known: a line that only keeps the count
};

// Reads the lines one at a time, checking each; the lowest level, for a
// reader that matches lines to records its own way (a search that keeps
// no records).
class SumReader {
 public:
  explicit SumReader(Reader& in) : in_(in) {}
  enum class Next { kLine, kBad, kEnd };
  // The next line: kLine with *line set, kBad with *why set (the line is
  // passed over; reading goes on with the next), kEnd after the last. The
  // version line is checked first: a file without it gives one kBad and
  // then kEnd.
  Next next(SumLine* line, std::string* why);
  // The number of the line next() last gave, counted from 1.
  uint64_t line_number() const { return line_no_; }

 private:
  enum class Raw { kLine, kTooLong, kCut, kEnd };
  Raw raw_line();
  Reader& in_;
  std::string buf_;        // a line that crosses the end of the buffer
  std::string_view line_;  // the line raw_line() last gave
  uint64_t line_no_ = 0;
  bool versioned_ = false, ended_ = false;
};

// The line a file record is written as, its checksums none (`records`
// need only its disks and paths: a scan that keeps no files can make it
// from the file's fixed part), and the key that lines and records are
// matched by: fields 1 to 7 as written. A reader matching lines its own way
// gives the n-th line of a key to the n-th record of that key.
SumLine sum_line_of_file(const SumRecords& records, const FileRec& file);
std::string sum_key(const SumLine& line);

// One line's checks: the fields of `text` (a line without its LF) into
// *line; false with the reason in *why (and *line then half filled).
[[nodiscard]] bool parse_sum_line(std::string_view text, SumLine* line, std::string* why);

// What was wrong with a line; line 0 is the file as a whole.
struct SumNotice {
  uint64_t line = 0;
  std::string why;
};

struct SumLoad {
  bool damaged = false;  // a line or more was dropped: the companions exit 1
  uint64_t attached = 0, dropped = 0;
  std::vector<SumNotice> notices;  // the first kSumNoticesKept of them
};

// Reads a checksums file and gives each line's checksums to its record in
// `into`, which the caller has emptied of them.
SumLoad read_sums(Reader& in, const SumRecords& records, SumTable& into);

// A notice as the program and the companions show it:
// "GAMES.DIR.SUM line 7: the SHA-1 is not 40 hex digits".
std::string sum_notice_text(std::string_view file, const SumNotice& notice);

// Writes the checksums of the records as above; false when the bytes did
// not all go out. Neither flushes nor closes the stream.
[[nodiscard]] bool write_sums(const SumRecords& records, const SumTable& sums, Stream& out);

// True when `sums` holds checksums for any of the records: a catalogue
// without them has no checksums file.
bool has_sums(const SumRecords& records, const SumTable& sums);

}  // namespace disklore
