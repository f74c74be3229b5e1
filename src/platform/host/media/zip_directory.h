#pragma once
// The central directory of a ZIP archive (its records are described in
// zip.h): its entries, read with every size and offset held to the file.
// Both the disk image inside a ZIP and an archive's member list come from
// here; the bounds each holds the directory to are its own (ZipRules).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/media/medium.h"

namespace disklore::media {

struct ZipEntry {
  std::string name;  // its bytes as the directory holds them
  // The name in UTF-8 from the entry's Unicode path extra field (7075h:
  // version 1, the CRC-32 of `name`, then the name), when it holds one
  // for this very `name`; empty for none.
  std::string unicode_name;
  bool directory = false;  // the name ends in '/' or '\\', or its attributes say so
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;  // DOS packed
  uint16_t date = 0;  // DOS packed
  uint32_t crc = 0;
  uint32_t attributes = 0;  // external: the low byte is the DOS attributes
  uint64_t compressed = 0;
  uint64_t uncompressed = 0;
  uint64_t local_header = 0;  // offset as the directory gives it
};

// More entries than this are not looked at.
inline constexpr uint64_t kMostZipEntries = 65536;

// How a reader holds a directory to the file.
struct ZipRules {
  // Where the directory is read: at the offset the end records give, or
  // just before the end records, what that offset lacks of the place being
  // a program or other bytes in front of the archive (a self-extractor);
  // a ZIP64 end record not at its offset is then the one just before its
  // locator.
  bool before_end_records = false;
  // More entries than `most_entries`: the archive is refused, or only the
  // first `most_entries` are read.
  uint64_t most_entries = kMostZipEntries;
  bool refuse_more = false;
  // The ZIP64 end record lies whole before its locator, and its disk
  // numbers count for a split archive; otherwise only the end record's
  // own disk numbers do, looked at before the ZIP64 records, unless the
  // end record holds placeholders (FFFFh, FFFFFFFFh) that leave its fields
  // to the ZIP64 records: then the split is theirs to say.
  bool strict_zip64 = true;
};

// What is wrong with a directory that is not read.
enum class ZipFault {
  kNoEndRecord,
  kSplit,              // over several disks
  kZip64Nowhere,       // a locator pointing at no sound ZIP64 end record
  kLargerThanFile,     // the directory does not fit before the end records
  kTooManyEntries,     // more than the rules' most, which refuse them
  kTooShort,           // too few bytes for the entries it counts
  kOffsetPastPlace,    // its offset lies past where it can begin
  kUnreadable,         // its bytes cannot be read
  kDamagedEntry,       // an entry without its signature or header
  kEntryPastEnd,       // an entry's names run past the directory
  kZip64FieldMissing,  // an entry lacks the ZIP64 value it defers to
};

// Where the directory lies, as the end records give it.
struct ZipDirectoryPlace {
  uint64_t offset = 0;  // as the records give it
  uint64_t bytes = 0;
  uint64_t entries = 0;  // as counted
  uint64_t end = 0;      // where the records after it begin
};

// The directory's place, held to the file by `rules` (all but where its
// offset lies when it is read before the end records); none, with
// `*fault` set, when the end records are missing or damaged.
std::optional<ZipDirectoryPlace> find_zip_directory(Medium& file, const ZipRules& rules,
                                                    ZipFault* fault);

struct ZipDirectory {
  std::vector<ZipEntry> entries;  // in the directory's order
  uint64_t shift = 0;             // where the archive begins in the file: add to its offsets
};

// The directory of the archive `file`, held to it by `rules`; none, with
// `*fault` set, when it is missing or damaged, or split over several disks.
std::optional<ZipDirectory> read_zip_directory(Medium& file, const ZipRules& rules,
                                               ZipFault* fault);

// The entries of a ZIP file holding a disk image, in the directory's order;
// none, with `why` set, when its end records or its directory are missing
// or damaged, or it is split over several disks.
std::optional<std::vector<ZipEntry>> read_zip_directory(Medium& file, std::string* why);

// Where the entry's data begins, after its local header (signature
// 50h 4Bh 03h 04h, then at 26 the name's length and at 28 the extra
// field's, both before the data from 30); none when the header is not
// where the directory says or its data would begin past the file.
std::optional<uint64_t> zip_data_offset(Medium& file, const ZipEntry& e);

}  // namespace disklore::media
