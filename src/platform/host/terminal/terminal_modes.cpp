#include "platform/host/terminal/terminal_modes.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace disklore::terminal {

namespace {

// Only what a signal handler may touch: set before the handlers can run.
struct termios g_saved;      // the modes as the program found them
struct termios g_raw_modes;  // the program's own
int g_fd = -1;
volatile std::sig_atomic_t g_raw = 0;
// The screen the program writes on, and whether it has written there since
// it last gave it back in normal video.
volatile std::sig_atomic_t g_screen_fd = -1;
volatile std::sig_atomic_t g_screen_written = 0;

// The signals whose default action ends the program, SIGINT last (it is
// guarded only until the break handler takes it). SIGPIPE and SIGXFSZ are
// not among them: they are ignored. The real-time signals are added at run
// time.
constexpr std::array kEnding{SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                             SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSEGV,
                             SIGBUS,    SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGSTKFLT
                             SIGSTKFLT,
#endif
                             SIGINT};

// Each ending signal's action as the program found it, by signal number.
struct Previous {
  struct sigaction action;
  bool kept = false;
};
std::array<Previous, NSIG> g_previous;

// The screen given back on a signal end, as the console does on a normal
// one: normal video (the comment editor shows its values bold), then a
// line of its own, erased, for whatever the shell writes next. Only from
// the foreground: a write from the background could stop the program.
void put_screen_back() noexcept {
  const int fd = g_screen_fd;
  if (!g_screen_written || fd < 0) return;
  g_screen_written = 0;
  const pid_t fg = tcgetpgrp(fd);
  if (fg != -1 && fg != getpgrp()) return;
  static constexpr char kBack[] = "\x1b[0m\r\n\x1b[K";
  const int saved_errno = errno;
  ssize_t n;
  do n = ::write(fd, kBack, sizeof kBack - 1);
  while (n < 0 && errno == EINTR);
  errno = saved_errno;
}

void on_ending_signal(int sig, siginfo_t* info, void*) {
  put_screen_back();
  restore_modes();
  Previous& p = g_previous[static_cast<size_t>(sig)];
  if (p.kept) {
    sigaction(sig, &p.action, nullptr);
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
  if (sig <= 0 || sig >= NSIG) return;
  Previous& p = g_previous[static_cast<size_t>(sig)];
  if (!p.kept) {
    if (sigaction(sig, nullptr, &p.action) != 0) return;
    p.kept = true;
  }
  if (p.action.sa_handler == SIG_IGN && !(p.action.sa_flags & SA_SIGINFO)) return;
  struct sigaction sa {};
  sa.sa_sigaction = on_ending_signal;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// The terminal is ours to change: the program is in the foreground, or it
// is not the controlling terminal at all. From the background a change
// would only stop the program (SIGTTOU).
bool terminal_is_ours() noexcept {
  const pid_t fg = tcgetpgrp(g_fd);
  return fg == -1 || fg == getpgrp();
}

// Raw mode again after a stop. In the background the terminal is left
// alone; the next read stops the program until `fg`, whose SIGCONT comes
// back here.
void resume_raw() noexcept {
  if (g_raw && terminal_is_ours()) tcsetattr(g_fd, TCSANOW, &g_raw_modes);
}

void on_continue(int) {
  const int saved_errno = errno;
  resume_raw();
  errno = saved_errno;
}

struct sigaction g_stop_action;

// SIGTSTP from outside: the terminal as it was, then the stop itself; on
// going on, the handler again and raw mode.
void on_stop(int) {
  const int saved_errno = errno;
  if (g_raw && terminal_is_ours()) tcsetattr(g_fd, TCSANOW, &g_saved);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here (never in an orphaned process group)
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &g_stop_action, nullptr);
  resume_raw();
  errno = saved_errno;
}

void install_job_control() {
  struct sigaction sa {};
  sa.sa_handler = on_continue;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCONT, &sa, nullptr);

  struct sigaction found {};
  if (sigaction(SIGTSTP, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
  g_stop_action = {};
  g_stop_action.sa_handler = on_stop;
  g_stop_action.sa_flags = SA_RESTART;
  sigemptyset(&g_stop_action.sa_mask);
  sigaction(SIGTSTP, &g_stop_action, nullptr);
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
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN | ISIG);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  t.c_oflag |= OPOST | ONLCR;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  g_raw_modes = t;
  static bool registered = false;
  if (!registered) registered = std::atexit(restore_at_exit) == 0;
  // The modes are stored before the flag that tells a signal handler to use them.
  std::atomic_signal_fence(std::memory_order_release);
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

void set_screen_written(int fd, bool written) noexcept {
  g_screen_written = 0;
  g_screen_fd = fd;
  g_screen_written = written ? 1 : 0;
}

void install_exit_guards() {
  ensure_signal_stack();
  for (int sig : kEnding)
    if (sig != SIGINT) guard(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) guard(sig);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  install_job_control();
}

void end_on_interrupt() {
  guard(SIGINT);
}

void end_by_interrupt() noexcept {
  put_screen_back();
  restore_modes();
  signal(SIGINT, SIG_DFL);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  raise(SIGINT);
  _exit(128 + SIGINT);  // only if the signal could not end it
}

}  // namespace disklore::terminal
