#pragma once
// The terminal's modes while the program runs, and putting them back on
// every way out: a normal end, exit(), a signal that ends the program, a
// crash.
//
// Raw input as the DOS console reads it: no line editing, no echo, CR not
// turned into LF, XON/XOFF off, one byte at a time. Ctrl-C stays a signal
// (it is the Ctrl-Break); Ctrl-Z and Ctrl-\ do nothing. Output processing
// stays on, so "\n" reaches the screen as CR LF, as on DOS.

namespace disklore::terminal {

// Puts the terminal on `fd` into raw mode and keeps its modes for
// restore_modes(), which also runs at exit(). False (nothing changed) when
// `fd` is not a terminal.
bool enter_raw_mode(int fd);

// Puts back the modes enter_raw_mode() found. Safe in a signal handler and
// more than once.
void restore_modes() noexcept;

// SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and the crash signals (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT) put the terminal back and then take the action
// that was theirs before (ending the program). A signal ignored when the
// program started stays ignored. The guards run on a stack of their own,
// so a stack that has run out is a crash like any other.
void install_exit_guards();

// SIGINT ends the program with the terminal put back: Ctrl-C before the
// break handler is installed, and after it is taken away again.
void end_on_interrupt();

}  // namespace disklore::terminal
