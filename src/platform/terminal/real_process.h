#pragma once
// Ending the program on Linux.

#include "platform/process.h"
#include "platform/terminal/terminal_console.h"

namespace disklore {

// Opens /dev/null on each standard stream (0, 1, 2) that is closed, first
// thing at start-up: a file the program opens later never takes the place
// of the screen or the keyboard (a database written out as the menu).
void keep_standard_streams();

// A write past the file size limit (ulimit -f) fails with EFBIG, as a full
// disk does, instead of ending the program with SIGXFSZ: a save or a
// listing then reports it and the catalogue in core lives on.
void keep_running_past_file_limit();

class RealProcess : public Process {
 public:
  explicit RealProcess(TerminalConsole& console) : console_(console) {}
  // The screen's output first, then `message` on the standard error, then
  // the terminal put back.
  [[noreturn]] void exit(int status, std::string_view message) override;

 private:
  TerminalConsole& console_;
};

}  // namespace disklore
