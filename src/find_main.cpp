// disklore-find: a search of many DISKLORE catalogues at once, with the
// selection of the F command. Every catalogue is read through the loader
// of the G command with all its checks; one that cannot be read is named
// on the standard error and the others are still searched.

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "find/find_options.h"
#include "find/find_run.h"
#include "find/quiet_platform.h"
#include "find_inputs.h"
#include "platform/host/drives/host_streams.h"
#include "platform/host/drives/output_file.h"
#include "platform/host/sums/sum_engine.h"
#include "platform/host/terminal/real_process.h"
#include "platform/host/terminal/screen_locale.h"
#include "platform/screen_text.h"
#include "storage/catalogue_file.h"
#include "storage/config_file.h"

namespace {

using namespace disklore;

constexpr int kFailed = 1;
constexpr int kWrongUse = 2;

// A message names files found in folders: on a terminal their names are
// shown as the console shows outside text, so that none can drive it.
void complain(const std::string& message) {
  const std::string shown =
      isatty(STDERR_FILENO) == 1 ? screen_host_text(message, terminal::screen_charset()) : message;
  std::fprintf(stderr, "disklore-find: %s\n", shown.c_str());
}

int answer(const std::string& text) {
  const bool ok =
      std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  if (ok) return 0;
  complain("cannot write the standard output");
  return kFailed;
}

// The host's files by their paths, for the catalogues and the configuration.
class HostFiles : public Files, public CatalogueFiles {
 public:
  std::unique_ptr<Stream> open(std::string_view name, OpenMode mode) override {
    return open_host_file(std::string(name), mode);
  }
  std::unique_ptr<Stream> open(const std::string& path, std::string* why) override {
    std::unique_ptr<Stream> s = open_host_file(path, OpenMode::kReadBinary);
    if (!s) *why = unreadable_reason(path);
    return s;
  }
  Created create_new(std::string_view) override { return {}; }
  bool exists(std::string_view name) override {
    return access(std::string(name).c_str(), F_OK) == 0;
  }
  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  bool replace(std::string_view, std::string_view) override { return false; }
};

// The configuration's settings: the one named, else the DISKLORE.CNF the
// program reads at start-up, else the defaults. False when the one named,
// or the one found, could not be read in full.
bool read_settings(HostFiles& files, const FindOptions& o, Settings& settings) {
  const std::string name = o.config ? *o.config : std::string("DISKLORE.CNF");
  if (!o.config && !files.exists(name)) return true;
  QuietPlatform quiet(files);
  Context ctx(quiet.platform);
  std::unique_ptr<Stream> probe = open_host_file(name, OpenMode::kReadBinary);
  if (!probe) {
    complain("cannot read " + name + ": " + unreadable_reason(name));
    return false;
  }
  probe.reset();
  getconf(ctx, name);
  settings = ctx.settings;
  if (quiet.console.said().empty()) return true;
  complain(name + " could not be read in full as a configuration file");
  return false;
}

// The size and checksums of the file --same-as names, into the criteria;
// false, with the message given, when it cannot be read in full.
bool read_same_as(FindOptions& o) {
  if (o.same_as.empty()) return true;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(o.same_as, ec) && !ec) {
    complain("--same-as: " + o.same_as + " is not a file");
    return false;
  }
  const uintmax_t size = std::filesystem::file_size(o.same_as, ec);
  std::string why;
  const std::optional<Sums> got = ec ? std::nullopt : sums::checksum_host_file(o.same_as, &why);
  if (!got) {
    complain(ec ? "cannot read " + o.same_as + ": " + unreadable_reason(o.same_as)
                : "--same-as: " + why);
    return false;
  }
  o.sums.same = *got;
  o.sums.same_size = size;
  return true;
}

int run(const FindOptions& o) {
  HostFiles files;
  Settings settings;
  bool all_read = read_settings(files, o, settings);
  const std::vector<FindInput> inputs = expand_inputs(o.inputs, o.no_bak, complain, &all_read);
  const bool to_terminal = o.output.empty() && isatty(STDOUT_FILENO) == 1;
  FindSetup setup{o,
                  settings,
                  files,
                  to_terminal && o.format == FindFormat::kListing,
                  terminal::screen_charset(),
                  std::max(1u, std::thread::hardware_concurrency())};
  if (o.output.empty()) {
    std::unique_ptr<Stream> out = standard_output();
    Writer w(*out);
    const FindOutcome r = run_find(setup, inputs, w, complain);
    if (!r.written || !out->close()) {
      complain("cannot write the standard output");
      return kFailed;
    }
    return r.inputs_read && all_read ? 0 : kFailed;
  }
  for (const FindInput& in : inputs)
    if (same_file(in.path, o.output)) {
      complain(o.output + " is a catalogue searched; not written over");
      return kFailed;
    }
  if (kept_from_output(files, o.output)) {
    complain(o.output + " is a catalogue; not written over");
    return kFailed;
  }
  std::string why;
  std::unique_ptr<ReplacingFile> file = ReplacingFile::create(o.output, &why);
  if (!file) {
    complain("cannot write " + o.output + ": " + why);
    return kFailed;
  }
  FindOutcome r;
  {
    Writer w(file->stream());
    r = run_find(setup, inputs, w, complain);
  }
  if (!r.written) {
    why = file->failure();
    file.reset();
    complain("cannot write " + o.output + ": " + why);
    return kFailed;
  }
  if (!file->commit(&why)) {
    complain("cannot write " + o.output + ": " + why);
    return kFailed;
  }
  return r.inputs_read && all_read ? 0 : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
  keep_standard_streams();
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = terminal::screen_charset() == ScreenCharset::kUtf8;
  FindOptions o = parse_find_options(std::vector<std::string>(argv + 1, argv + argc), utf8);
  if (o.help) return answer(find_usage());
  if (o.version) return answer("disklore-find (DISKLORE) " DISKLORE_VERSION "\n");
  if (!o.error.empty()) {
    std::fprintf(stderr, "disklore-find: %s\nTry 'disklore-find --help'.\n", o.error.c_str());
    return kWrongUse;
  }
  // A file to compare with that cannot be read leaves nothing to search for.
  const int status = read_same_as(o) ? run(o) : kFailed;
  std::fflush(nullptr);
  std::_Exit(status);
}
