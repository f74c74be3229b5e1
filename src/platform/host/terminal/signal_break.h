#pragma once
// Ctrl-C as the Ctrl-Break.

#include "platform/process.h"

namespace disklore {

// The terminal sends no signals (see terminal_modes.h): Ctrl-C reaches the
// console as the byte 03h, and the console calls press(). A SIGINT sent
// from outside is the same break. Until install(), and again after
// restore(), either ends the program with the terminal put back, as the
// system's default break did. From install() on, either only stores 1 into
// the flag; SA_RESTART lets an interrupted read go on, and the console
// waits again when its poll is interrupted.
class SignalBreak : public BreakControl {
 public:
  SignalBreak();
  ~SignalBreak() override;
  SignalBreak(const SignalBreak&) = delete;
  SignalBreak& operator=(const SignalBreak&) = delete;

  void install(volatile std::sig_atomic_t* flag) override;
  void restore() override;

  // Ctrl-C typed: sets the flag once installed, else ends the program.
  void press();
};

}  // namespace disklore
