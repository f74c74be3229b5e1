#include "platform/host/terminal/signal_break.h"

#include <signal.h>

#include "platform/host/terminal/terminal_modes.h"

namespace disklore {

namespace {

volatile std::sig_atomic_t* g_breakflag = nullptr;

// The break handler: sets the flag and returns, and the interrupted read
// goes on.
void onbreak(int) {
  if (g_breakflag) *g_breakflag = 1;
}

}  // namespace

SignalBreak::SignalBreak() {
  terminal::end_on_interrupt();
}

SignalBreak::~SignalBreak() {
  restore();
}

void SignalBreak::install(volatile std::sig_atomic_t* flag) {
  g_breakflag = flag;
  struct sigaction sa {};
  sa.sa_handler = onbreak;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
}

void SignalBreak::press() {
  if (!g_breakflag) terminal::end_by_interrupt();
  *g_breakflag = 1;
}

void SignalBreak::restore() {
  terminal::end_on_interrupt();
  g_breakflag = nullptr;
}

}  // namespace disklore
