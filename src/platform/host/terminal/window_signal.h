#pragma once
// SIGWINCH, the terminal's word that its window changed size, noted for the
// console's key reads. The handler only stores a flag and writes a byte to
// a pipe of its own, both safe in a signal handler; the console waits on
// the pipe beside its input, so a change that comes just before a wait
// still ends it.

namespace disklore::terminal {

// Installs the handler, once for the whole program (SA_RESTART: reads and
// writes it interrupts go on). A SIGWINCH ignored when the program started
// stays ignored.
void watch_window();

// The descriptor that becomes readable when the window has changed; -1
// before watch_window() or when no pipe could be had.
int window_fd();

// Whether the window changed since the last call; empties the pipe.
bool take_window_change();

}  // namespace disklore::terminal
