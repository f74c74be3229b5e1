#pragma once
// Ctrl-C as the Ctrl-Break.

#include "platform/process.h"

namespace disklore {

// Ctrl-C raises SIGINT (the terminal keeps ISIG). Until install(), and again
// after restore(), it ends the program with the terminal put back, as the
// system's default break did. From install() on, it only stores 1 into the
// flag; SA_RESTART lets an interrupted read go on, and the console waits
// again when its poll is interrupted.
class SignalBreak : public BreakControl {
 public:
  SignalBreak();
  ~SignalBreak() override;
  SignalBreak(const SignalBreak&) = delete;
  SignalBreak& operator=(const SignalBreak&) = delete;

  void install(volatile std::sig_atomic_t* flag) override;
  void restore() override;
};

}  // namespace disklore
