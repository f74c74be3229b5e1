// disklore-export: a DISKLORE catalogue written for other programs, read
// through the loader of the G command with all its checks for a damaged
// file, with the checksums file beside it. Nothing is written until the
// whole catalogue was read, and a file named with -o appears only once
// complete.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/settings.h"
#include "export/export_options.h"
#include "export/export_report.h"
#include "lineio/stream_io.h"
#include "platform/core_meter.h"
#include "platform/host/drives/host_streams.h"
#include "platform/host/drives/output_file.h"
#include "platform/host/large_blocks.h"
#include "platform/host/terminal/real_process.h"
#include "platform/host/terminal/screen_locale.h"
#include "platform/screen_text.h"
#include "storage/catalogue_file.h"
#include "storage/read_database.h"
#include "storage/sum_file.h"

namespace {

using namespace disklore;

constexpr int kFailed = 1;
constexpr int kWrongUse = 2;
constexpr int kPipeSize = 1 << 20;

// A message names the file given: on a terminal its name is shown as the
// console shows outside text, so that no name can drive it.
int fail(const std::string& message) {
  const std::string shown =
      isatty(STDERR_FILENO) == 1 ? screen_host_text(message, terminal::screen_charset()) : message;
  std::fprintf(stderr, "disklore-export: %s\n", shown.c_str());
  return kFailed;
}

// Writes a text of the tool's own to the standard output.
int answer(const std::string& text) {
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  return ok ? 0 : fail("cannot write the standard output");
}

// A pipe on the standard output made to hold a megabyte: the export's
// records then go on while the reader takes the ones before, rather than
// waiting for it every 64 KB. A pipe that cannot grow stays as it is.
void widen_pipe() {
  struct stat st {};
  if (fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode))
    (void)fcntl(STDOUT_FILENO, F_SETPIPE_SZ, kPipeSize);
}

int write_out(const LoadedTables& tables, const SumTable& sums, const ExportOptions& o) {
  if (o.output.empty()) {
    widen_pipe();
    std::unique_ptr<Stream> out = standard_output();
    if (!write_report(tables, sums, o.report, o.format, *out) || !out->close())
      return fail("cannot write the standard output");
    return 0;
  }
  std::string why;
  std::unique_ptr<ReplacingFile> file = ReplacingFile::create(o.output, &why);
  if (!file) return fail("cannot write " + o.output + ": " + why);
  if (!write_report(tables, sums, o.report, o.format, file->stream())) {
    why = file->failure();
    file.reset();  // the temporary file goes
    return fail("cannot write " + o.output + ": " + why);
  }
  if (!file->commit(&why)) return fail("cannot write " + o.output + ": " + why);
  return 0;
}

// The checksums file beside the catalogue, when there is one, into
// `sums`; false when a line of it was dropped (each named on the standard
// error), as for a damaged catalogue, though what was good is kept.
bool read_checksums(const std::string& catalogue, const LoadedTables& tables, SumTable& sums) {
  const std::string name = sum_file_name(catalogue);
  if (access(name.c_str(), F_OK) != 0) return true;
  std::unique_ptr<Stream> file = open_host_file(name, OpenMode::kReadBinary);
  if (!file) {
    fail("cannot read " + name + ": " + unreadable_reason(name));
    return false;
  }
  Reader in(*file);
  const SumLoad load = read_sums(in, records_of(tables), sums);
  file->close();
  for (const SumNotice& n : load.notices) fail(sum_notice_text(name, n) + ", dropped");
  if (load.dropped > load.notices.size())
    fail(std::to_string(load.dropped - load.notices.size()) + " more lines of " + name +
         " dropped");
  return !load.damaged;
}

// `loaded` and `sums` belong to main, which ends the process without
// taking them apart.
int run(const ExportOptions& o, LoadResult& loaded, SumTable& sums) {
  if (!o.output.empty() && same_file(o.input, o.output))
    return fail(o.output + " is the database file itself; not written over");
  const auto open_file = [](std::string_view name) {
    return open_host_file(std::string(name), OpenMode::kReadBinary);
  };
  if (!o.output.empty() && kept_from_output(open_file, o.output))
    return fail(o.output + " is a catalogue; not written over");
  std::unique_ptr<Stream> file = open_host_file(o.input, OpenMode::kReadBinary);
  if (!file) return fail("cannot read " + o.input + ": " + unreadable_reason(o.input));
  CoreMeter core(CoreMeter::kUnlimited);
  HugePageBlocks large_blocks;  // the records of a large catalogue
  core.set_large_blocks(&large_blocks);
  {
    Reader in(*file);
    loaded = read_database(in, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core);
  }
  file->close();
  if (loaded.outcome != LoadOutcome::kComplete) return fail(load_failure(loaded, o.input));
  const bool sums_whole = read_checksums(o.input, loaded.tables, sums);
  const int status = write_out(loaded.tables, sums, o);
  return status == 0 && !sums_whole ? kFailed : status;
}

}  // namespace

int main(int argc, char** argv) {
  keep_standard_streams();
  const ExportOptions o = parse_export_options(std::vector<std::string>(argv + 1, argv + argc));
  if (o.help) return answer(export_usage());
  if (o.version) return answer("disklore-export (DISKLORE) " DISKLORE_VERSION "\n");
  if (!o.error.empty()) {
    std::fprintf(stderr, "disklore-export: %s\nTry 'disklore-export --help'.\n", o.error.c_str());
    return kWrongUse;
  }
  // The catalogue ends with the process, however large it is: its records
  // are never freed one by one.
  LoadResult loaded;
  SumTable sums;
  int status = run(o, loaded, sums);
  std::fflush(nullptr);
  std::_Exit(status);
}
