#pragma once
// Reading a database file into records of its own, apart from any database
// in core, with every check for a damaged file: the loader behind the G
// command, the export and the find. It says nothing: what went wrong, and
// how far the reading got, come back in the result for the caller to report.
// The same reading can scan the files instead of keeping them all: the
// caller looks at each file's fixed part, and the texts of the files it
// does not want are passed over unread.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "database/owned.h"
#include "database/records.h"
#include "lineio/stream_io.h"
#include "platform/core_meter.h"

namespace disklore {

enum class LoadOutcome { kComplete, kNotDatabase, kTooLarge, kReadError, kOutOfCore };

// The most disks, subdirectories and files a file may state.
struct LoadLimits {
  size_t maxdisks = 0;
  size_t maxsubdirs = 0;
  size_t maxfiles = 0;
};

// How far the reading got: the last disk begun, the last subdirectory read
// and the last file begun (-1 where none), as the read-error report shows
// them.
struct LoadProgress {
  int disk = -1;
  int subdir = -1;
  int file = -1;
  bool file_fixed_read = false;  // the 25 fixed bytes of the last file begun
};

// The records read, in the order of the file; after a failure, those made
// so far (the last one begun perhaps incomplete).
struct LoadedTables {
  std::vector<Owned<DiskRec>> disks;
  std::vector<Text> paths;
  std::vector<uint16_t> dirdisk;
  std::vector<Owned<FileRec>> files;
  Owned<char> charge;  // what the lists take in core, as table slots
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::kReadError;
  LoadProgress progress;
  LoadedTables tables;
  uint16_t nv = 0, ns = 0, nf = 0;  // as the file states them, once read
  bool version1 = false;
};

// A file's texts as the scan read them, each up to a NUL as the loader
// keeps it; valid for one call only.
struct FileTexts {
  bool has_comment = false, has_category = false;
  std::string_view comment, category;
};

// What a scan does with the file entries.
class FileVisitor {
 public:
  FileVisitor() = default;
  FileVisitor(const FileVisitor&) = delete;
  FileVisitor& operator=(const FileVisitor&) = delete;
  virtual ~FileVisitor() = default;
  // Once the disks and subdirectories are read, before the first file;
  // their lists may be taken away from `tables`.
  virtual void begin_files(LoadedTables& tables, uint16_t nf) = 0;
  // The bytes every wanted file's name begins with: a file whose name does
  // not is passed over without a call to wants(). None by default.
  virtual std::string_view name_prefix() const { return {}; }
  // Whether any file whose entry lies within `bytes` may be wanted: a scan
  // asks once for each buffer's worth it reads in place, and passes over
  // the files of one it says no for as over those whose names lack the
  // prefix. All by default.
  virtual bool may_want_within(std::string_view /*bytes*/) { return true; }
  // Whether file `index` may be wanted, by its fixed part (no texts): its
  // texts are read and it goes to take(); else they are passed over.
  virtual bool wants(uint16_t index, const FileRec& fixed) = 0;
  // Whether a file with these texts may be wanted: a test of the texts
  // alone, which a scan makes before it decodes a file's fixed part (a
  // search of the texts passes over most files there). All by default.
  virtual bool texts_wanted(const FileTexts&) { return true; }
  // File `index` with its texts, once wants() and texts_wanted() both said
  // yes; false when it cannot be kept (out of core).
  virtual bool take(uint16_t index, const FileRec& fixed, const FileTexts& texts) = 0;
};

// Reads a whole database file from `in`, from its magic line on. Every
// record, text and the lists themselves are counted against `core`. A
// complete result keeps the invariants of the tables: every disk and
// subdirectory number of a file and of a subdirectory in range, each disk's
// subdirectories in one run, "Root" first.
LoadResult read_database(Reader& in, const LoadLimits& limits, CoreMeter& core);

// Reads the file as read_database does, with every check and the same
// outcome and progress for a damaged file, but hands the files to `files`
// and keeps none of them itself. After a failure in a file entry, the
// result's files hold that one entry's fixed part and its dirdisk the
// subdirectories' disks, as a report of the damage reads them.
LoadResult scan_database(Reader& in, const LoadLimits& limits, CoreMeter& core, FileVisitor& files);

}  // namespace disklore
