#pragma once
// Ending the program on Linux.

#include "platform/host/terminal/terminal_console.h"
#include "platform/process.h"

namespace disklore {

// Opens /dev/null on each standard stream (0, 1, 2) that is closed, first
// thing at start-up: a file the program opens later never takes the place
// of the screen or the keyboard (a database written out as the menu).
void keep_standard_streams();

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
