#pragma once
// Ending the program on Linux.

#include "platform/process.h"
#include "platform/terminal/terminal_console.h"

namespace disklore {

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
