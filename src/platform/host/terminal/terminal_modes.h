#pragma once
// The terminal's modes while the program runs, and putting them back on
// every way out: a normal end, exit(), a signal that ends the program, a
// crash; and around a stop of the job.
//
// Raw input as the DOS console reads it: no line editing, no echo, CR not
// turned into LF, XON/XOFF off, one byte at a time, and no signal keys:
// Ctrl-C arrives as the byte 03h (the console makes it the Ctrl-Break), and
// Ctrl-Z and Ctrl-\ are bytes like others, so no key ever signals the shell
// or the make that started the program. Output processing stays on, so "\n"
// reaches the screen as CR LF, as on DOS.

namespace disklore::terminal {

// Puts the terminal on `fd` into raw mode and keeps its modes for
// restore_modes(), which also runs at exit(). False (nothing changed) when
// `fd` is not a terminal.
bool enter_raw_mode(int fd);

// Puts back the modes enter_raw_mode() found, for good. Safe in a signal
// handler and more than once.
void restore_modes() noexcept;

// Whether the program has written on the screen `fd` since it last gave it
// back in normal video (the console keeps this up to date). If it has, a
// signal that ends the program first writes normal video and a line end,
// with the new line erased, so that the shell after it writes in normal
// video on a line of its own.
void set_screen_written(int fd, bool written) noexcept;

// Every signal whose default ends the program (SIGTERM, SIGHUP, SIGQUIT,
// SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, the real-time
// signals, the crash signals SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,
// SIGTRAP, SIGSYS, ...) puts the screen and the terminal back and then
// takes the action
// that was its own before (ending the program). A signal ignored when the
// program started stays ignored. The guards run on a stack of their own,
// so a stack that has run out is a crash like any other.
//
// SIGPIPE and SIGXFSZ are ignored: a printer command that has ended, or a
// file that reached the size limit, is a write that fails (EPIPE, EFBIG),
// reported as such, never the end of the program.
//
// Job control: a SIGTSTP sent to the program puts the terminal back before
// it stops; when it goes on (SIGCONT, after SIGTSTP or SIGSTOP) it takes
// raw mode again, unless it was left in the background, where the next read
// stops it until it is brought to the foreground and continued.
void install_exit_guards();

// SIGINT ends the program with the terminal put back: a SIGINT from outside
// before the break handler is installed, and after it is taken away again.
void end_on_interrupt();

// Ends the program as an unhandled SIGINT does, with the terminal put back:
// Ctrl-C typed before the break handler is installed.
[[noreturn]] void end_by_interrupt() noexcept;

}  // namespace disklore::terminal
