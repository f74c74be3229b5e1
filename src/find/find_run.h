#pragma once
// The search of many catalogues at once: each read through the loader of
// the G and the export, its files tested by the selection of the F command
// (and by --text), the hits written in the order of the inputs and of each
// catalogue's files, or sorted across all of them, or grouped as
// duplicates. The catalogues are read by several threads, each holding one
// catalogue at a time; what the output holds never depends on their timing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/settings.h"
#include "find/find_dat.h"
#include "find/find_options.h"
#include "lineio/stream_io.h"
#include "platform/screen_text.h"

namespace disklore {

// One input: a database file's path, and whether it was named on the
// command line (a file met in a folder that is no catalogue is passed over
// without a word).
struct FindInput {
  std::string path;
  bool named = true;
};

// How the find opens its inputs; the program's main gives the host's files.
class CatalogueFiles {
 public:
  virtual ~CatalogueFiles() = default;
  // None, with the reason in *why, when it cannot be read.
  virtual std::unique_ptr<Stream> open(const std::string& path, std::string* why) = 0;
};

struct FindSetup {
  const FindOptions& options;
  const Settings& settings;  // its exceptions list, for --no-exceptions
  CatalogueFiles& files;
  // The output is a terminal: in the listing, texts from outside show as
  // the screen shows them (screen_text.h).
  bool shown = false;
  ScreenCharset charset = ScreenCharset::kUtf8;
  unsigned threads = 1;
  // The DATs of --dat; null without --dat. While they are read, the
  // catalogues are: `wait_dats`, when given, returns once `dats` holds
  // them all.
  const DatShelf* dats = nullptr;
  std::function<void()> wait_dats = {};
};

struct FindOutcome {
  bool inputs_read = true;  // every input read in full
  bool written = true;      // the output went out
};

// `complain` takes one line (without its end) for each input that could
// not be read.
FindOutcome run_find(const FindSetup& setup, const std::vector<FindInput>& inputs, Writer& out,
                     const std::function<void(const std::string&)>& complain);

}  // namespace disklore
