#include "export/export_options.h"

#include <cstdio>
#include <string>

#include "database/records.h"
#include "database/settings.h"

namespace disklore {

ExportOptions parse_export_options(const std::vector<std::string>& args) {
  ExportOptions o;
  bool named = false, options_end = false;
  std::string format;  // the --csv or --json given, if any
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      if (named) o.error = "more than one database file: " + a;
      o.input = a;
      named = true;
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--files") {
      o.report = ExportReport::kFiles;
    } else if (a == "--disks") {
      o.report = ExportReport::kDisks;
    } else if (a == "--duplicates") {
      o.report = ExportReport::kDuplicates;
    } else if (a == "--files-bbs") {
      o.report = ExportReport::kFilesBbs;
    } else if (a == "--csv") {
      o.format = ExportFormat::kCsv;
      format = a;
    } else if (a == "--json") {
      o.format = ExportFormat::kJson;
      format = a;
    } else if (a == "-o" || a == "--output") {
      if (i + 1 == args.size())
        o.error = a + " needs a file name";
      else
        o.output = args[++i] == "-" ? std::string() : args[i];
    } else if (a.starts_with("--output=")) {
      o.output = a.substr(9) == "-" ? std::string() : a.substr(9);
    } else {
      o.error = "unknown option " + a;
    }
  }
  // FILES.BBS is a format of its own.
  if (o.error.empty() && o.report == ExportReport::kFilesBbs && !format.empty())
    o.error = "--files-bbs takes no " + format;
  return o;
}

std::string export_usage() {
  return "Usage: disklore-export [--files | --disks | --duplicates] [--csv | --json]\n"
         "                       [-o FILE] [DATABASE]\n"
         "       disklore-export --files-bbs [-o FILE] [DATABASE]\n"
         "\n"
         "Writes a DISKLORE catalogue (a database file made by disklore's W command,\n"
         "DISKLORE.DIR when none is named) for other programs, in UTF-8.\n"
         "\n"
         "  --files       one record per file: disk, path, name, ext, size, date, time,\n"
         "                category, comment, crc32, md5, sha1 (the default)\n"
         "  --disks       one record per disk: name, free, total, files,\n"
         "                subdirectories, indexed, bootable, image, image_size,\n"
         "                image_crc32, image_md5, image_sha1\n"
         "  --duplicates  the files on more than one disk (same name, extension, size,\n"
         "                date and time), every copy's disk and path, and the bytes the\n"
         "                copies but one take; most bytes first; where the files have\n"
         "                checksums, a group holds one SHA-1\n"
         "  --files-bbs   the files with their comments as a bulletin board's FILES.BBS:\n"
         "                a list for each disk and subdirectory, NAME.EXT, size, date\n"
         "                (MM-DD-YY) and comment; code page 437, CR LF (no --csv or\n"
         "                --json)\n"
         "  --csv         CSV, RFC 4180, with one header line (the default)\n"
         "  --json        JSON Lines, one object a line\n"
         "  -o FILE       write to FILE, put in place only when complete; a device or a\n"
         "                FIFO is written straight (default: the standard output)\n"
         "  --help        show this text\n"
         "  --version     show the version\n"
         "\n"
         "Exit status: 0 when written, 1 when the database file is missing,\n"
         "unreadable or damaged or the output could not be written, 2 for a wrong\n"
         "command line.\n"
         "\n"
         "More: man disklore-export, and the README of DISKLORE.\n";
}

namespace {

std::string nth(int n, unsigned of) {
  return std::to_string(n + 1) + " of " + std::to_string(of);
}

// True when the last file begun names a disk or subdirectory the file does
// not hold, or a subdirectory of another disk.
bool names_what_is_not_there(const LoadResult& r) {
  if (!r.progress.file_fixed_read || r.tables.files.empty()) return false;
  const FileRec& f = *r.tables.files.back();
  return f.disk >= r.nv || f.subdir >= r.ns ||
         (f.subdir != 0 && f.subdir < r.tables.dirdisk.size() &&
          r.tables.dirdisk[f.subdir] != f.disk);
}

// Where the reading of a damaged file stopped, in the user's words. The
// disks come first, then the subdirectories, then the files; a count of
// -1 is a part not begun.
std::string damage(const LoadResult& r) {
  const LoadProgress& p = r.progress;
  if (p.file >= 0) {
    if (names_what_is_not_there(r))
      return "file " + nth(p.file, r.nf) + " is on a disk or in a subdirectory that is not there";
    return "the entry of file " + nth(p.file, r.nf) + " is cut short or wrong";
  }
  if (p.subdir >= 0)
    return "the entry of subdirectory " + nth(p.subdir + 1, r.ns) + " is cut short or wrong";
  if (p.disk >= 0) {
    // After the last disk comes the first subdirectory, Root.
    if (p.disk + 1 < r.nv)
      return "the entry of disk " + nth(p.disk, r.nv) + " is cut short or wrong";
    return "the entry of disk " + nth(p.disk, r.nv) +
           ", or of the subdirectory Root after it, is cut short or wrong";
  }
  if (r.ns > 0 && r.nv == 0 && r.nf != 0xFFFF && r.ns != 0xFFFF)
    return "the entry of the subdirectory Root is cut short or wrong";
  return "its heading (the version and the counts of disks, subdirectories and files) is cut short "
         "or wrong";
}

}  // namespace

std::string load_failure(const LoadResult& r, const std::string& name) {
  char buf[160];
  switch (r.outcome) {
    case LoadOutcome::kComplete:
      return std::string();
    case LoadOutcome::kNotDatabase:
      return name + " is not a DISKLORE database";
    case LoadOutcome::kTooLarge:
      std::snprintf(buf, sizeof buf,
                    " is too large: it has %d files, %d disks, %d subdirectories (at most %d "
                    "of each)",
                    r.nf, r.nv, r.ns, kLimitMax);
      return name + buf;
    case LoadOutcome::kReadError:
      return name + " is damaged: " + damage(r);
    case LoadOutcome::kOutOfCore:
      return "out of memory reading " + name;
  }
  return std::string();
}

}  // namespace disklore
