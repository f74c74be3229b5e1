#pragma once
// The three reports of a catalogue for other programs: the files, the
// disks, and the files kept on more than one disk; each as CSV (RFC 4180:
// one header line, CR LF after every record) or as JSON Lines (one object a
// line, LF).
//
// Names and texts are given as export_text.h converts them. A disk's name
// loses the blanks that fill it out to 11 characters; the root directory of
// a disk is the path "\". A date or time that is no real one (a packed date
// 0, a month 13) is empty in CSV and null in JSON; an absent comment or
// category is empty in CSV and null in JSON, an empty one "" in JSON.
// So is a checksum that is not known.
// The bulletin board's file lists (kFilesBbs) have a layout of their own
// (files_bbs.h), whatever the format.

#include "database/checksums.h"
#include "lineio/stream_io.h"
#include "storage/read_database.h"

namespace disklore {

enum class ExportReport { kFiles, kDisks, kDuplicates, kFilesBbs };
enum class ExportFormat { kCsv, kJson };

// Writes the report of the complete catalogue `t`, with the checksums
// `sums` holds for its records (its checksums file, storage/sum_file.h):
// a file's crc32, md5 and sha1 after its other fields, a disk's image
// (the first of DiskImages: the image as the sets hold it) as image,
// image_size, image_crc32, image_md5 and image_sha1, each empty in CSV
// and null in JSON when unknown. False when the output failed.
[[nodiscard]] bool write_report(const LoadedTables& t, const SumTable& sums, ExportReport report,
                                ExportFormat format, Stream& out);

}  // namespace disklore
