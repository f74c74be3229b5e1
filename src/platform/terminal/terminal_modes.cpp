#include "platform/terminal/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>

namespace disklore::terminal {

namespace {

// Only what a signal handler may touch: set before the handlers can run.
struct termios g_saved;
int g_fd = -1;
volatile std::sig_atomic_t g_raw = 0;

constexpr std::array kEnding{SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGSEGV,
                             SIGBUS,  SIGFPE, SIGILL,  SIGABRT, SIGINT};

// Each ending signal's action as the program found it.
struct Previous {
  struct sigaction action;
  bool kept = false;
};
std::array<Previous, kEnding.size()> g_previous;

Previous* previous_of(int sig) {
  for (size_t i = 0; i < kEnding.size(); ++i)
    if (kEnding[i] == sig) return &g_previous[i];
  return nullptr;
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
  restore_modes();
  Previous* p = previous_of(sig);
  if (p && p->kept) {
    sigaction(sig, &p->action, nullptr);
  } else {
    signal(sig, SIG_DFL);
  }
  // A real fault: returning runs the faulting instruction again, now under
  // the earlier action (which keeps a sanitizer's report intact).
  bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (fault && info && info->si_code > 0) return;
  raise(sig);
}

// Keeps the action the program found for `sig` (once) and installs the
// guard, unless the signal was ignored from the start.
void guard(int sig) {
  Previous* p = previous_of(sig);
  if (!p->kept) {
    if (sigaction(sig, nullptr, &p->action) != 0) return;
    p->kept = true;
  }
  if (p->action.sa_handler == SIG_IGN && !(p->action.sa_flags & SA_SIGINFO)) return;
  struct sigaction sa {};
  sa.sa_sigaction = on_ending_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

void restore_at_exit() {
  restore_modes();
}

// A stack of the guards' own, unless one is set already: a crash because
// the stack ran out leaves no room on it for the handler that puts the
// terminal back.
void ensure_signal_stack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  alignas(16) static char area[64 * 1024];
  stack_t s{};
  s.ss_sp = area;
  s.ss_size = sizeof area;
  sigaltstack(&s, nullptr);
}

}  // namespace

bool enter_raw_mode(int fd) {
  struct termios t;
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) return false;
  g_saved = t;
  g_fd = fd;
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  t.c_oflag |= OPOST | ONLCR;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  t.c_cc[VSUSP] = _POSIX_VDISABLE;
  t.c_cc[VQUIT] = _POSIX_VDISABLE;
  static bool registered = false;
  if (!registered) registered = std::atexit(restore_at_exit) == 0;
  g_raw = 1;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    g_raw = 0;
    return false;
  }
  return true;
}

void restore_modes() noexcept {
  if (!g_raw) return;
  g_raw = 0;
  tcsetattr(g_fd, TCSANOW, &g_saved);
}

void install_exit_guards() {
  ensure_signal_stack();
  for (int sig : kEnding)
    if (sig != SIGINT) guard(sig);
}

void end_on_interrupt() {
  guard(SIGINT);
}

}  // namespace disklore::terminal
