#include "platform/host/drives/pending_name.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace disklore {

namespace {

// Only what a signal handler may touch: the name, set and cleared with the
// signals held, and each guarded signal's action as it was before.
std::atomic<const char*> g_pending{nullptr};

// The signals whose default action ends the program; the real-time ones
// are added at run time. One the program ignores is left alone.
constexpr std::array kEnding{SIGTERM,  SIGINT,  SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM,
                             SIGPIPE,  SIGXFSZ, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
                             SIGSEGV,  SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGSTKFLT
                             SIGSTKFLT
#endif
};

struct Previous {
  struct sigaction action;
  bool guarded = false;
};
std::array<Previous, NSIG> g_previous;

void on_ending_signal(int sig, siginfo_t* info, void*) {
  if (const char* name = g_pending.exchange(nullptr)) {
    const int saved_errno = errno;
    ::unlink(name);
    errno = saved_errno;
  }
  sigaction(sig, &g_previous[static_cast<size_t>(sig)].action, nullptr);
  // A real fault: returning runs the faulting instruction again, now under
  // the earlier action.
  const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  if (fault && info && info->si_code > 0) return;
  raise(sig);  // taken once the handler returns, as before
}

// Keeps the action the program has for `sig` and installs the handler,
// unless the signal is ignored or the handler is there already.
void guard(int sig) {
  Previous& p = g_previous[static_cast<size_t>(sig)];
  if (p.guarded || sigaction(sig, nullptr, &p.action) != 0) return;
  if (p.action.sa_handler == SIG_IGN && !(p.action.sa_flags & SA_SIGINFO)) return;
  struct sigaction sa {};
  sa.sa_sigaction = on_ending_signal;
  sa.sa_flags = SA_SIGINFO;
  sigfillset(&sa.sa_mask);  // one handler at a time
  if (sigaction(sig, &sa, nullptr) == 0) p.guarded = true;
}

void unguard(int sig) {
  Previous& p = g_previous[static_cast<size_t>(sig)];
  if (p.guarded) sigaction(sig, &p.action, nullptr);
  p.guarded = false;
}

template <typename Each>
void each_ending(Each each) {
  for (int sig : kEnding) each(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) each(sig);
}

}  // namespace

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old_);
}

SignalsHeld::~SignalsHeld() {
  pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

void register_pending_name(const char* path) {
  g_pending.store(path);
  each_ending(guard);
}

void forget_pending_name() {
  g_pending.store(nullptr);
  each_ending(unguard);
}

}  // namespace disklore
