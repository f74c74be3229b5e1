#include "platform/host/terminal/window_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace disklore::terminal {

namespace {

volatile sig_atomic_t g_changed = 0;
int g_pipe[2] = {-1, -1};

void on_window_change(int) {
  const int saved = errno;
  g_changed = 1;
  if (g_pipe[1] >= 0) {
    const char byte = 'w';
    // The pipe full means a change is already waiting to be seen.
    [[maybe_unused]] ssize_t n = write(g_pipe[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

void watch_window() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction found {};
  if (sigaction(SIGWINCH, nullptr, &found) != 0 || found.sa_handler == SIG_IGN) return;
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = on_window_change;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

int window_fd() {
  return g_pipe[0];
}

bool take_window_change() {
  if (!g_changed) return false;
  g_changed = 0;
  // Emptied after the flag is cleared: a change that comes in between
  // leaves its byte, and the next wait sees it at once.
  char buf[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], buf, sizeof buf) > 0) {
  }
  return true;
}

}  // namespace disklore::terminal
