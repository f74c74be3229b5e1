#pragma once
// The one temporary name an output file has beside its own, while it has
// one, removed by every signal that would end the program and that it can
// catch, so that no temporary name outlives the program. The name is made
// and registered, and put in place or removed and forgotten, with every
// signal held (SignalsHeld), so that no signal falls between a name's
// coming into being and its registration, nor between the rename that
// takes it away and its end.

#include <signal.h>

namespace disklore {

// Holds back every signal that can be held, in the calling thread, while
// it lives; those that came meanwhile are taken when it ends.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

// `path` is the name pending until forget_pending_name(); it must stay
// valid until then. Call both with the signals held.
void register_pending_name(const char* path);
void forget_pending_name();

}  // namespace disklore
