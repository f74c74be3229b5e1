#pragma once
// The console on a Linux terminal: keys from the standard input through the
// key decoder, the screen on the standard output.
//
// Input from a terminal is read in raw mode (see terminal_modes.h); input
// from a pipe or a file is taken byte by byte as it comes, through the same
// decoder. Output is gathered and written before every read, when a good
// deal has gathered, and at the end. It goes out unchanged except where the
// ANSI console driver of the PC and a modern terminal differ: the driver's
// erase display "\x1b[2J" also homes the cursor, so the home is added.
// Text from outside is shown in the character set of the user's locale
// (screen_locale.h).
//
// Ctrl-S (13h) typed on a terminal while the program writes holds the
// output, as the DOS console did, until the next key, which only ends the
// hold (Ctrl-Q, or any other; a Ctrl-C ends it as the break). From a pipe or
// a file a Ctrl-S is a key like others: nobody reads the screen to let it go.
//
// A change of the window's size (SIGWINCH) comes to the reads as the event
// Key::window_changed(). On a UTF-8 terminal a typed character is the code
// page 437 byte the PC's keyboard gave for it, and one the code page has no
// form for sounds the bell and is no key (see key_decoder.h). Keys from a
// pipe or a file are bytes in every locale.
//
// Ctrl-C (03h) is the Ctrl-Break: wherever a key is read it goes to the
// break hook and never to the program; the console looks for it, without
// waiting, on every write too (check_break), so that a Ctrl-C typed while
// the program writes is seen as DOS saw it. Keys typed ahead of it or after
// it stay queued in order, and a sequence split across those reads is still
// one key. Without a hook, Ctrl-C raises SIGINT.
//
// F12 is the disk swap key: it goes to the swap hook (which puts the next
// image of a swap list into its drive) and never reaches the program.
//
// When the input ends for good (end of file, or the terminal gone), the
// end-of-input hook runs; it is meant to end the program. If it returns, or
// none is set, the console says so on the standard error, puts the terminal
// back and exits with status 1: a closed input is never read again.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/host/terminal/key_decoder.h"

namespace disklore {

class TerminalConsole : public Console {
 public:
  // Takes over the terminal on `in_fd` (raw mode, the exit guards).
  explicit TerminalConsole(int in_fd = 0, int out_fd = 1);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void write(std::string_view bytes) override;
  void check_break() override;
  bool wait_window_change() override;
  void scroll_window(int top, int bottom, int lines) override;
  // TIOCGWINSZ on the output; none when it is no terminal or tells no size.
  std::optional<ScreenSize> screen_size() override;

  // Writes the window title (OSC 0) when the output is a terminal; control
  // characters in `title` are left out, and a byte a terminal could take as
  // one (a C1 control, a byte of no valid UTF-8 character) shows as "?".
  void set_title(const std::string& title);

  void set_end_of_input(std::function<void()> hook) { end_of_input_ = std::move(hook); }
  void set_swap_key(std::function<void()> hook) { swap_key_ = std::move(hook); }
  // What a Ctrl-C does (SignalBreak::press in the program). What was
  // written goes out before it runs, since it may end the program.
  void set_break_key(std::function<void()> hook) { break_key_ = std::move(hook); }
  // How long a lone ESC waits for the rest of a sequence (50 ms unless told;
  // slow links may need more).
  void set_escape_wait(std::chrono::milliseconds wait) { escape_wait_ = wait; }

  // Writes out what has gathered.
  void flush();
  // Writes out what has gathered and puts the terminal's modes back.
  void restore();

  bool input_is_terminal() const { return in_is_tty_; }

 protected:
  Key next_key() override;

 private:
  // Waits for input and feeds what comes to the decoder; false once the
  // input has ended.
  bool read_more();
  // Feeds the decoder what is waiting, without waiting for more.
  void read_waiting();
  void feed(const unsigned char* bytes, size_t n);
  // A Ctrl-S was taken out at `at` of the keys held: the output written
  // out, and the key that comes there taken, waiting for it.
  void hold_output(size_t at);
  // Whether a decoded key goes to the read; the keys the console answers
  // itself (the break, the swap key, an untypable character) do not.
  bool deliver(Key k);
  void press_break();
  [[noreturn]] void input_ended();

  int in_fd_;
  int out_fd_;
  bool in_is_tty_ = false;  // keys are typed by a person (isatty on the input)
  bool raw_ = false;
  bool out_is_tty_ = false;
  bool ended_ = false;
  bool at_end_ = false;      // a read without waiting found the end; the next read ends
  bool video_reset_ = true;  // nothing written since normal video was set
  std::string out_;
  size_t clear_match_ = 0;  // bytes of "\x1b[2J" matched at the end of out_
  terminal::KeyDecoder decoder_;
  std::chrono::milliseconds escape_wait_{50};
  std::function<void()> end_of_input_;
  std::function<void()> swap_key_;
  std::function<void()> break_key_;
};

}  // namespace disklore
