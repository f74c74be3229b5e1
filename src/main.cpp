// DISKLORE on a Linux terminal: the real platform, then the program.

#include <memory>
#include <string>

#include "database/context.h"
#include "platform/system_clock.h"
#include "platform/terminal/real_process.h"
#include "platform/terminal/signal_break.h"
#include "platform/terminal/terminal_console.h"
#include "shell/program.h"

namespace {

// --- Drives and files: none yet. Every drive is empty and no file can be
// opened, until the drive map's disk sources take their place here.
class NoEntries : public disklore::DirSearch {
 public:
  bool next(disklore::DirEntry&) override { return false; }
};

class NoDrives : public disklore::Drives {
 public:
  std::unique_ptr<disklore::DirSearch> find_first(std::string_view, uint8_t) override {
    return std::make_unique<NoEntries>();
  }
  std::optional<std::string> read_label(char) override { return std::nullopt; }
  bool create_label(char, std::string_view) override { return false; }
  bool rename_label(char, std::string_view, std::string_view) override { return false; }
  std::optional<disklore::FreeSpace> free_space(char) override { return std::nullopt; }
};

class NoFiles : public disklore::Files {
 public:
  std::unique_ptr<disklore::Stream> open(std::string_view, disklore::OpenMode) override {
    return nullptr;
  }
  bool exists(std::string_view) override { return false; }
  bool remove(std::string_view) override { return false; }
  bool rename(std::string_view, std::string_view) override { return false; }
  bool replace(std::string_view, std::string_view) override { return false; }
};
// --- end of drives and files

// The input has ended: the program cannot go on. Unsaved work is named, as
// quitting would name it.
void end_of_input(disklore::Context& ctx) {
  std::string message = "\ndisklore: the input has ended\n";
  if (ctx.db.modified && ctx.db.nf > 0)
    message += "disklore: warning: in core data has not been saved to disk\n";
  ctx.platform.process.exit(1, message);
}

}  // namespace

int main() {
  disklore::SignalBreak breaks;  // first: Ctrl-C from here on puts the terminal back
  disklore::TerminalConsole console;
  disklore::RealProcess process(console);
  disklore::SystemClock clock;
  disklore::CoreMeter core(disklore::CoreMeter::kUnlimited);
  NoDrives drives;
  NoFiles files;
  disklore::Platform platform{console, drives, files, clock, core, process, breaks};
  disklore::Context ctx(platform);
  console.set_end_of_input([&ctx] { end_of_input(ctx); });
  int status = disklore::run_program(ctx);
  console.restore();
  return status;
}
