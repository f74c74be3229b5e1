#include "find/find_options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "patterns/fnparse.h"
#include "platform/cp437.h"
#include "platform/dos_chars.h"
#include "platform/screen_text.h"
#include "reports/option_list.h"
#include "reports/sorting.h"
#include "reports/typed_date.h"

namespace disklore {

namespace {

constexpr size_t kDiskNameLength = 11;
constexpr std::string_view kRootName = "Root";  // a root directory's path in the catalogue

// A typed argument as the keyboard gives it (code page 437 bytes, ASCII letters in upper case).
std::optional<std::string> as_typed(const std::string& arg, bool utf8) {
  return typed_argument(arg, utf8, false);
}

// A size as F's prompt reads it (getsize): blanks, a sign, digits, the rest
// ignored; unsigned 32 bits, a negative number 0 and a larger one the most.
std::optional<uint32_t> size_of(const std::string& s) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p) return std::nullopt;
  if (v < 0) return 0;
  return errno == ERANGE || v > long{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(v);
}

// A word folded as the search folds the texts: every code page 437 letter
// as its capital, so that CAFÉ and café find each other.
std::string folded(std::string s) {
  for (char& c : s) c = static_cast<char>(cp437_upcase(static_cast<uint8_t>(c)));
  return s;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& args, bool utf8) : args_(args), utf8_(utf8) {}
  FindOptions run();

 private:
  // The value after option `a`; none, with the error, when there is none.
  const std::string* value(const std::string& a) {
    if (i_ + 1 < args_.size()) return &args_[++i_];
    o_.error = a + " needs a value";
    return nullptr;
  }
  std::optional<std::string> typed(const std::string& a, const std::string& v) {
    std::optional<std::string> t = as_typed(v, utf8_);
    if (!t) o_.error = a + ": " + v + " holds a character code page 437 has no form for";
    return t;
  }
  bool option(const std::string& a);
  bool sum_option(const std::string& a);
  bool criterion(const std::string& a, const std::string& v);
  void words(const std::string& v);
  void sizes(const std::string& v);
  void sort(const std::string& v);

  const std::vector<std::string>& args_;
  bool utf8_;
  size_t i_ = 0;
  FindOptions o_;
};

FindOptions Parser::run() {
  bool options_end = false;
  for (i_ = 0; i_ < args_.size() && o_.error.empty(); ++i_) {
    const std::string& a = args_[i_];
    if (options_end || a.empty() || a[0] != '-' || a == "-") {
      o_.inputs.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (!option(a) && o_.error.empty()) {
      o_.error = "unknown option " + a;
    }
  }
  if (o_.inputs.empty()) o_.inputs.push_back("DISKLORE.DIR");
  if (o_.error.empty() && o_.by_content && !o_.duplicates)
    o_.error = "--by-content goes with --duplicates";
  if (o_.error.empty() && o_.missing && o_.dats.empty()) o_.error = "--missing needs a --dat";
  if (o_.error.empty() && !o_.dats.empty() && (o_.duplicates || sorted(o_)))
    o_.error = "--dat cannot be combined with --duplicates or --sort";
  return std::move(o_);
}

bool Parser::option(const std::string& a) {
  if (a == "--help" || a == "-h") return o_.help = true;
  if (a == "--version") return o_.version = true;
  if (a == "--csv") return (o_.format = FindFormat::kCsv), true;
  if (a == "--json") return (o_.format = FindFormat::kJson), true;
  if (a == "--duplicates") return o_.duplicates = true;
  if (a == "--no-bak") return o_.no_bak = true;
  if (a == "--missing") return o_.missing = true;
  if (a == "--commented" || a == "--uncommented") {
    o_.sel.on[SelOption::kComment] = true;
    o_.sel.comment = a == "--commented" ? 'Y' : 'N';
    return true;
  }
  if (a == "--no-exceptions") return o_.sel.on[SelOption::kExceptions] = true;
  if (sum_option(a)) return true;
  static const char* const kValued[] = {"--name",  "--subdir", "--disk",   "--category",
                                        "--dates", "--sizes",  "--text",   "--sort",
                                        "-o",      "--output", "--config", "--dat"};
  for (const char* k : kValued) {
    if (a == k) {
      const std::string* v = value(a);
      return v && criterion(a, *v);
    }
    const std::string with = std::string(k) + "=";
    if (k[1] == '-' && a.starts_with(with)) return criterion(k, a.substr(with.size()));
  }
  return false;
}

bool Parser::criterion(const std::string& a, const std::string& v) {
  SelCrit& sel = o_.sel;
  if (a == "-o" || a == "--output") {
    o_.output = v == "-" ? std::string() : v;
  } else if (a == "--config") {
    o_.config = v;
  } else if (a == "--dat") {
    o_.dats.push_back(v);
  } else if (a == "--sort") {
    sort(v);
  } else if (a == "--text") {
    words(v);
  } else if (a == "--sizes") {
    sizes(v);
  } else if (a == "--dates") {
    const size_t comma = v.find(',');
    if (comma == std::string::npos) {
      o_.error = "--dates takes FROM,TO (MM/DD/YY, either may be empty): " + v;
      return true;
    }
    sel.on[SelOption::kDates] = true;
    sel.earliest = typed_date(std::string_view(v).substr(0, comma), kNoEarliestDate);
    sel.latest = typed_date(std::string_view(v).substr(comma + 1), kNoLatestDate);
  } else {
    std::optional<std::string> t = typed(a, v);
    if (!t) return true;
    // An empty answer matches nothing, as an empty line at the dialogue
    // leaves the pattern absent.
    Line pattern = t->empty() ? Line() : make_line(*o_.core, *t);
    if (a == "--name") {
      sel.on[SelOption::kName] = true;
      split_file_spec(*t, &sel.name, &sel.ext);
    } else if (a == "--subdir") {
      sel.on[SelOption::kSubdir] = true;
      // The root's stored name is "Root", which an upper-cased pattern never
      // matches: the word alone, in any case, stands for the root.
      sel.subdir = *t == "ROOT" ? make_line(*o_.core, kRootName) : std::move(pattern);
    } else if (a == "--disk") {
      sel.on[SelOption::kDisk] = true;
      if (pattern && pattern->size() < kDiskNameLength) {
        std::string padded = *t;
        padded.resize(kDiskNameLength, ' ');
        pattern = make_line(*o_.core, padded);
      }
      sel.disk = std::move(pattern);
    } else {
      sel.on[SelOption::kCategory] = true;
      sel.category = std::move(pattern);
    }
  }
  return true;
}

// The checksum criteria and --by-content.
bool Parser::sum_option(const std::string& a) {
  if (a == "--by-content") return o_.by_content = true;
  static const std::pair<const char*, SumKind> kSums[] = {
      {"--crc32", SumKind::kCrc32}, {"--md5", SumKind::kMd5}, {"--sha1", SumKind::kSha1}};
  for (const auto& [name, kind] : kSums) {
    const std::string with = std::string(name) + "=";
    if (a != name && !a.starts_with(with)) continue;
    const std::string* v = a == name ? value(a) : nullptr;
    if (a == name && !v) return true;
    const std::string typed = v ? *v : a.substr(with.size());
    if (!parse_sum_hex(typed, kind, &o_.sums.given)) {
      static const char* const kDigits[] = {"8", "32", "40"};
      o_.error =
          std::string(name) + " takes " + kDigits[static_cast<int>(kind)] + " hex digits: " + typed;
    }
    return true;
  }
  if (a == "--same-as" || a.starts_with("--same-as=")) {
    const std::string* v = a == "--same-as" ? value(a) : nullptr;
    if (a == "--same-as" && !v) return true;
    o_.same_as = v ? *v : a.substr(std::string("--same-as=").size());
    if (o_.same_as.empty()) o_.error = "--same-as needs a file";
    return true;
  }
  return false;
}

// Words parted by blanks, as typed; each must be found.
void Parser::words(const std::string& v) {
  std::optional<std::string> t = typed("--text", v);
  if (!t) return;
  size_t at = 0;
  while (at < t->size()) {
    const size_t blank = t->find(' ', at);
    const size_t end = blank == std::string::npos ? t->size() : blank;
    if (end > at) o_.words.push_back(folded(t->substr(at, end - at)));
    at = end + 1;
  }
}

void Parser::sizes(const std::string& v) {
  const size_t comma = v.find(',');
  if (comma == std::string::npos) {
    o_.error = "--sizes takes MIN,MAX (bytes, either may be empty): " + v;
    return;
  }
  const std::string lo = v.substr(0, comma), hi = v.substr(comma + 1);
  const std::optional<uint32_t> min = lo.empty() ? std::optional<uint32_t>(0) : size_of(lo);
  const std::optional<uint32_t> max =
      hi.empty() ? std::optional<uint32_t>(UINT32_MAX) : size_of(hi);
  if (!min || !max) {
    o_.error = "--sizes: not a number: " + v;
    return;
  }
  o_.sel.on[SelOption::kSizes] = true;
  o_.sel.minsize = *min;
  o_.sel.maxsize = *max;
}

void Parser::sort(const std::string& v) {
  const NumberList typed = read_option_list(v);
  if (typed.count == 0) {
    o_.error = "--sort takes the S command's list of keys (-5,1): " + v;
    return;
  }
  if (std::optional<int32_t> bad = take_sort_keys(typed, o_.sort))
    o_.error = "--sort: no sort key " + std::to_string(*bad);
}

}  // namespace

FindOptions parse_find_options(const std::vector<std::string>& args, bool utf8) {
  return Parser(args, utf8).run();
}

bool sorted(const FindOptions& o) {
  return o.sort.count > 0 && o.sort.key[0] != 0;
}

bool needs_sums(const FindOptions& o) {
  return o.duplicates || o.sums.given.any() || !o.same_as.empty();
}

}  // namespace disklore

namespace disklore {

std::string find_usage() {
  return "Usage: disklore-find [criteria] [--text WORDS] [--sort KEYS] [--duplicates]\n"
         "                     [--by-content] [--crc32 HEX] [--md5 HEX] [--sha1 HEX]\n"
         "                     [--same-as FILE]\n"
         "                     [--dat FILE... [--missing]]\n"
         "                     [--csv | --json] [-o FILE] [--config FILE] [--no-bak]\n"
         "                     [CATALOGUE_OR_FOLDER...]\n"
         "\n"
         "Finds files in any number of DISKLORE catalogues (database files made by\n"
         "disklore's W command; folders are searched for them, by their content, with\n"
         "everything below them; DISKLORE.DIR when none is named). The criteria are the\n"
         "F command's selection options, with the same rules; a file must meet all:\n"
         "\n"
         "  --name SPEC        1: file name and extension, * and ? wildcards (GAME*.*)\n"
         "  --subdir PATTERN   2: subdirectory, with its leading \\ (Root for a root)\n"
         "  --disk PATTERN     3: disk name\n"
         "  --category PATTERN 4: category\n"
         "  --dates FROM,TO    5: dates MM/DD/YY, both ends included, either may be empty\n"
         "  --sizes MIN,MAX    6: sizes in bytes, both ends included, either may be empty\n"
         "  --commented        7: only files with a comment (--uncommented: without)\n"
         "  --no-exceptions    8: leave out the configured exceptions (COMMAND.COM...)\n"
         "  --text WORDS       files whose comment or category holds every word, in\n"
         "                     any case\n"
         "  --crc32 HEX, --md5 HEX, --sha1 HEX\n"
         "                     files and disk images with that checksum (8, 32, 40 hex\n"
         "                     digits), from the catalogue's checksums file (.SUM)\n"
         "  --same-as FILE     every copy of FILE, whatever its name: its size and its\n"
         "                     SHA-1 (else MD5, else CRC32) as the copy has them\n"
         "\n"
         "  --sort KEYS        the S command's keys across all catalogues (-5,1: largest\n"
         "                     first, then by name): 1 name, 2 extension, 3 disk,\n"
         "                     4 subdirectory, 5 size, 6 date, 7 category, 8 comment\n"
         "  --duplicates       the files kept on more than one disk of the catalogues\n"
         "                     given (same name, extension, size, date and time; of\n"
         "                     files with checksums, the same SHA-1 too)\n"
         "  --by-content       with --duplicates: the files of one SHA-1, whatever\n"
         "                     their names\n"
         "  --dat FILE         match the files and images that have checksums against\n"
         "                     the DAT FILE (XML or text form, or a ZIP holding it;\n"
         "                     repeatable): each is known, bad or unknown\n"
         "  --missing          with --dat: the DATs' entries that nothing on the shelf\n"
         "                     matches\n"
         "  --csv, --json      the export's file records, a catalogue field first\n"
         "                     (default: the F listing's line after the catalogue)\n"
         "  -o FILE            write to FILE, put in place only when complete\n"
         "  --config FILE      the configuration whose exceptions --no-exceptions takes\n"
         "                     (default: DISKLORE.CNF, else COMMAND.COM)\n"
         "  --no-bak           leave out the backups (.BAK) found in folders\n"
         "  --help, --version  this text, the version\n"
         "\n"
         "Exit status: 0 when every input was read (whether or not files were found),\n"
         "1 when an input could not be read (it is named on the standard error, the\n"
         "others are still searched), a checksums file had a damaged line (named, the\n"
         "others used) or the output could not be written, 2 for a wrong command line.\n"
         "\n"
         "More: man disklore-find, and the README of DISKLORE.\n";
}

}  // namespace disklore
