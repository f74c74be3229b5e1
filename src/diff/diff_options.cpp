#include "diff/diff_options.h"

#include "patterns/wildmatch.h"
#include "platform/cp437.h"
#include "platform/dos_chars.h"
#include "platform/screen_text.h"

namespace disklore {

namespace {

constexpr size_t kDiskNameLength = 11;

// A typed argument as the keyboard gives it (code page 437 bytes, upper case).
std::optional<std::string> as_typed(const std::string& arg, bool utf8) {
  return typed_argument(arg, utf8, true);
}

void disk_pattern(DiffOptions& o, const std::string& v, bool utf8) {
  std::optional<std::string> t = as_typed(v, utf8);
  if (!t) {
    o.error = "--disk: " + v + " holds a character code page 437 has no form for";
    return;
  }
  if (t->empty()) {
    o.error = "--disk needs a pattern";
    return;
  }
  if (t->size() < kDiskNameLength) t->resize(kDiskNameLength, ' ');
  o.disk = std::move(*t);
}

}  // namespace

DiffOptions parse_diff_options(const std::vector<std::string>& args, bool utf8) {
  DiffOptions o;
  std::vector<std::string> files;
  bool options_end = false;
  for (size_t i = 0; i < args.size() && o.error.empty(); ++i) {
    const std::string& a = args[i];
    if (options_end || a == "-" || a.empty() || a[0] != '-') {
      files.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--sums") {
      o.sums = true;
    } else if (a == "--csv") {
      o.format = DiffFormat::kCsv;
    } else if (a == "--json") {
      o.format = DiffFormat::kJson;
    } else if (a == "-o" || a == "--output" || a == "--disk") {
      if (i + 1 == args.size()) {
        o.error = a + (a == "--disk" ? " needs a pattern" : " needs a file name");
      } else if (a == "--disk") {
        disk_pattern(o, args[++i], utf8);
      } else {
        o.output = args[++i] == "-" ? std::string() : args[i];
      }
    } else if (a.starts_with("--output=")) {
      o.output = a.substr(9) == "-" ? std::string() : a.substr(9);
    } else if (a.starts_with("--disk=")) {
      disk_pattern(o, a.substr(7), utf8);
    } else {
      o.error = "unknown option " + a;
    }
  }
  if (!o.error.empty() || o.help || o.version) return o;
  if (files.size() < 2)
    o.error =
        files.empty() ? "two database files needed: OLD NEW" : "a second database file needed";
  else if (files.size() > 2)
    o.error = "more than two database files: " + files[2];
  else
    o.before = files[0], o.after = files[1];
  return o;
}

std::string diff_usage() {
  return "Usage: disklore-diff [--csv | --json] [-o FILE] [--disk PATTERN] [--sums]\n"
         "                     OLD NEW\n"
         "\n"
         "Says what changed from one DISKLORE catalogue to another (database files made\n"
         "by disklore's W command: typically DISKLORE.BAK DISKLORE.DIR), disk by disk\n"
         "and file by file: one line per change, its kind's sign first, in the layout\n"
         "of the F listing's file lines, and the counts of each kind on the standard\n"
         "error.\n"
         "\n"
         "  ++ disk added      -- disk removed   >> disk renamed   ~~ disk changed\n"
         "  +  file added      -  file removed   ~  file changed (size, date, time)\n"
         "  *  file commented (comment or category)   >  file moved to another path\n"
         "\n"
         "  --csv           CSV, RFC 4180, with one header line, in UTF-8\n"
         "  --json          JSON Lines, one object a line, in UTF-8\n"
         "  --disk PATTERN  only the disks whose names match PATTERN (* and ?)\n"
         "  --sums          with the checksums files beside both (OLD.SUM, NEW.SUM):\n"
         "                  a file moved when its SHA-1 is, whatever its name, and\n"
         "                  changed when its SHA-1 differs (named sha1)\n"
         "  -o FILE         write to FILE, put in place only when complete\n"
         "                  (default: the standard output)\n"
         "  --help          show this text\n"
         "  --version       show the version\n"
         "\n"
         "Exit status: 0 when the catalogues are the same, 1 when they differ, 2 for a\n"
         "wrong command line, a database file missing, unreadable or damaged (with\n"
         "--sums, its checksums file too), or an output that could not be written.\n"
         "\n"
         "More: man disklore-diff, and the README of DISKLORE.\n";
}

std::vector<Change> changes_of_disks(const std::vector<Change>& changes, const DiffSides& sides,
                                     const std::string& pattern) {
  auto matches = [&](const LoadedTables& t, int32_t disk) {
    return disk >= 0 && wildmatch(pattern.c_str(), t.disks[disk]->name.data()) != 0;
  };
  std::vector<Change> kept;
  for (const Change& c : changes)
    if (matches(sides.before, c.old_disk) || matches(sides.after, c.new_disk)) kept.push_back(c);
  return kept;
}

}  // namespace disklore
