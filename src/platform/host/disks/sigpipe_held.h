#pragma once

#include <signal.h>

#include <ctime>

namespace disklore {

// Holds SIGPIPE back while writing into a pipe to a child that may have
// ended (the printer's command, the archive helper), so that the program
// gets EPIPE instead of being killed; a SIGPIPE raised meanwhile is taken
// away before the mask is put back.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    if (sigismember(&old_, SIGPIPE)) return;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
      struct timespec zero {};
      sigtimedwait(&pipe_, nullptr, &zero);
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_, old_;
};

}  // namespace disklore
