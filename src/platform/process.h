#pragma once
// Ending the program and Ctrl-Break.

#include <csignal>
#include <string_view>

namespace disklore {

class Process {
 public:
  virtual ~Process() = default;
  // Writes `message` to the standard error (when not empty), restores the
  // terminal and ends the program with `status`.
  [[noreturn]] virtual void exit(int status, std::string_view message) = 0;
};

// Ctrl-Break. Until install(), Ctrl-C ends the program (the terminal
// restored). From install() on, Ctrl-C only stores 1 into *flag, and a read
// it interrupts goes on waiting. restore() puts the default back.
class BreakControl {
 public:
  virtual ~BreakControl() = default;
  virtual void install(volatile std::sig_atomic_t* flag) = 0;
  virtual void restore() = 0;
};

}  // namespace disklore
