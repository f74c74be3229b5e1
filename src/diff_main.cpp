// disklore-diff: what changed from one DISKLORE catalogue to another, each
// read through the loader of the G command with all its checks, up to the
// format's highest limits. Nothing is written until both were read, and a
// file named with -o appears only once complete. The exit status is as a
// comparison of files gives it: 0 the same, 1 different, 2 trouble.

#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "database/settings.h"
#include "diff/catalogue_diff.h"
#include "diff/diff_options.h"
#include "diff/diff_report.h"
#include "export/export_options.h"
#include "lineio/stream_io.h"
#include "platform/core_meter.h"
#include "platform/host/drives/host_streams.h"
#include "platform/host/drives/output_file.h"
#include "platform/host/terminal/real_process.h"
#include "platform/host/terminal/screen_locale.h"
#include "platform/screen_text.h"
#include "storage/catalogue_file.h"
#include "storage/read_database.h"
#include "storage/sum_file.h"

namespace {

using namespace disklore;

constexpr int kDiffer = 1;
constexpr int kTrouble = 2;

// A message names the files given: on a terminal their names are shown as
// the console shows outside text, so that no name can drive it.
void say(const std::string& message) {
  const std::string shown =
      isatty(STDERR_FILENO) == 1 ? screen_host_text(message, terminal::screen_charset()) : message;
  std::fprintf(stderr, "disklore-diff: %s\n", shown.c_str());
}

int fail(const std::string& message) {
  say(message);
  return kTrouble;
}

int answer(const std::string& text) {
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  return ok ? 0 : fail("cannot write the standard output");
}

// One side, read whole; the message says why not.
bool load(const std::string& name, CoreMeter& core, LoadResult& loaded, std::string* why) {
  std::unique_ptr<Stream> file = open_host_file(name, OpenMode::kReadBinary);
  if (!file) {
    *why = "cannot read " + name + ": " + unreadable_reason(name);
    return false;
  }
  {
    Reader in(*file);
    loaded = read_database(in, LoadLimits{kLimitMax, kLimitMax, kLimitMax}, core);
  }
  file->close();
  if (loaded.outcome == LoadOutcome::kComplete) return true;
  *why = load_failure(loaded, name);
  return false;
}

// The checksums file beside side `name`, into `into`. False, with the
// message, when there is none or it is damaged (each dropped line named).
bool load_sums(const std::string& name, const LoadedTables& tables, SumTable& into,
               std::string* why) {
  const std::string file = sum_file_name(name);
  std::unique_ptr<Stream> in = open_host_file(file, OpenMode::kReadBinary);
  if (!in) {
    *why = "--sums: cannot read " + file + ": " + unreadable_reason(file);
    return false;
  }
  SumLoad load;
  {
    Reader r(*in);
    load = read_sums(r, records_of(tables), into);
  }
  in->close();
  if (!load.damaged) return true;
  for (const SumNotice& n : load.notices) say(sum_notice_text(file, n));
  if (load.dropped > load.notices.size())
    say(file + ": " + std::to_string(load.dropped - load.notices.size()) + " more lines dropped");
  *why = file + " is damaged: its other lines were compared";
  return false;
}

bool write_to(Writer& w, const DiffSides& sides, const std::vector<Change>& changes,
              const DiffLook& look) {
  return write_diff(sides, changes, look, w);
}

int write_out(const DiffSides& sides, const std::vector<Change>& changes, const DiffOptions& o) {
  DiffLook look{o.format, false, terminal::screen_charset()};
  if (o.output.empty()) {
    look.shown = o.format == DiffFormat::kListing && isatty(STDOUT_FILENO) == 1;
    std::unique_ptr<Stream> out = standard_output();
    Writer w(*out);
    if (!write_to(w, sides, changes, look) || !out->close())
      return fail("cannot write the standard output");
    return 0;
  }
  std::string why;
  std::unique_ptr<ReplacingFile> file = ReplacingFile::create(o.output, &why);
  if (!file) return fail("cannot write " + o.output + ": " + why);
  {
    Writer w(file->stream());
    if (!write_to(w, sides, changes, look)) {
      why = file->failure();
      file.reset();  // the temporary file goes
      return fail("cannot write " + o.output + ": " + why);
    }
  }
  if (!file->commit(&why)) return fail("cannot write " + o.output + ": " + why);
  return 0;
}

// `before` and `after` are the caller's, so that the catalogues end with the
// process, however large they are.
int run(const DiffOptions& o, LoadResult& before, LoadResult& after) {
  if (!o.output.empty()) {
    for (const std::string* in : {&o.before, &o.after})
      if (same_file(*in, o.output))
        return fail(o.output + " is a database file compared; not written over");
    const auto open_file = [](std::string_view name) {
      return open_host_file(std::string(name), OpenMode::kReadBinary);
    };
    if (kept_from_output(open_file, o.output))
      return fail(o.output + " is a catalogue; not written over");
  }
  // The two sides are read at once, each on a core of its own.
  CoreMeter core_before(CoreMeter::kUnlimited), core_after(CoreMeter::kUnlimited);
  std::string why_before, why_after;
  // Each side's files are put in order by disk as soon as it is read.
  // The caller waits for `done`, not for the thread's end: nothing of
  // this frame is touched after it.
  bool read_after = false;
  std::atomic<bool> done = false;
  std::optional<DiskFiles> files_after, files_before;
  std::thread([&] {
    read_after = load(o.after, core_after, after, &why_after);
    if (read_after) files_after.emplace(after.tables);
    done.store(true, std::memory_order_release);
  }).detach();
  const bool read_before = load(o.before, core_before, before, &why_before);
  if (read_before) files_before.emplace(before.tables);
  while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
  if (!read_before) return fail(why_before);
  if (!read_after) return fail(why_after);
  // With --sums, a checksums file missing stops the diff; a damaged one
  // is compared without its dropped lines, and the exit says trouble.
  SumTable sums_before, sums_after;
  std::string sums_trouble;
  if (o.sums) {
    std::string why;
    for (auto [name, tables, into] : {std::tuple{&o.before, &before.tables, &sums_before},
                                      std::tuple{&o.after, &after.tables, &sums_after}})
      if (!load_sums(*name, *tables, *into, &why)) {
        if (why.starts_with("--sums: ")) return fail(why);
        sums_trouble = why;
      }
  }
  const DiffSums sums{sums_before, sums_after};
  const DiffSides sides{before.tables, after.tables, o.sums ? &sums : nullptr};
  std::vector<Change> changes =
      diff_catalogues(before.tables, after.tables, *files_before, *files_after, sides.sums);
  if (o.disk) changes = changes_of_disks(changes, sides, *o.disk);
  if (const int status = write_out(sides, changes, o); status != 0) return status;
  say(diff_summary(changes));
  if (!sums_trouble.empty()) return fail(sums_trouble);
  return changes.empty() ? 0 : kDiffer;
}

}  // namespace

int main(int argc, char** argv) {
  keep_standard_streams();
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = terminal::screen_charset() == ScreenCharset::kUtf8;
  const DiffOptions o = parse_diff_options(std::vector<std::string>(argv + 1, argv + argc), utf8);
  if (o.help) return answer(diff_usage());
  if (o.version) return answer("disklore-diff (DISKLORE) " DISKLORE_VERSION "\n");
  if (!o.error.empty()) {
    std::fprintf(stderr, "disklore-diff: %s\nTry 'disklore-diff --help'.\n", o.error.c_str());
    return kTrouble;
  }
  LoadResult before, after;
  const int status = run(o, before, after);
  // The catalogues end with the process, however large they are.
  std::fflush(nullptr);
  std::_Exit(status);
}
