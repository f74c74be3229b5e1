// DISKLORE on a Linux terminal: the real platform, then the program.

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "database/context.h"
#include "main_usage.h"
#include "platform/host/drives/host_drives.h"
#include "platform/host/large_blocks.h"
#include "platform/host/system_clock.h"
#include "platform/host/terminal/real_process.h"
#include "platform/host/terminal/signal_break.h"
#include "platform/host/terminal/terminal_console.h"
#include "shell/program.h"

namespace {

// The input has ended: the program cannot go on. Unsaved work is named, as
// quitting would name it.
void end_of_input(disklore::Context& ctx) {
  std::string message = "\ndisklore: the input has ended\n";
  if (ctx.db.modified && ctx.db.nf > 0)
    message += "disklore: warning: in core data has not been saved to disk\n";
  ctx.platform.process.exit(1, message);
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered before the terminal is touched.
  if (std::optional<int> status = disklore::answer_usage(argc, argv)) return *status;
  disklore::keep_standard_streams();
  disklore::SignalBreak breaks;  // first: a SIGINT from here on puts the terminal back
  disklore::TerminalConsole console;
  // Ctrl-C, read as a key or seen while the program writes, is the break:
  // it ends the program until start-up installs the handler, then only
  // sets the flag.
  console.set_break_key([&breaks] { breaks.press(); });
  disklore::RealProcess process(console);
  disklore::SystemClock clock;
  disklore::CoreMeter core(disklore::CoreMeter::kUnlimited);
  disklore::HugePageBlocks large_blocks;  // a large catalogue's records, as G loads it
  core.set_large_blocks(&large_blocks);
  std::unique_ptr<disklore::HostDrives> host = disklore::HostDrives::load(clock, console);
  disklore::Platform platform{console, host->drives(), host->files(), clock, core, process, breaks};
  disklore::Context ctx(platform);
  // F12 inserts the next image of the indexing drive's swap list (else of
  // the first drive that has one); the window title shows what is in.
  console.set_title(host->title());
  console.set_swap_key([&] {
    const std::string& drive = ctx.settings.idxdrive;
    if ((!drive.empty() && host->insert_next(drive[0])) || host->insert_next())
      console.set_title(host->title());
  });
  // A swap list that advances by itself moves on after each disk read.
  host->when_changed([&] { console.set_title(host->title()); });
  console.set_end_of_input([&ctx] { end_of_input(ctx); });
  int status = disklore::run_program(ctx, host->diagnostics());
  console.restore();
  // Nothing is released at exit: the catalogue in core simply ends with the
  // process, however large it is.
  std::_Exit(status);
}
