#pragma once
// A console for tests: keys come from a script in the key notation
// ("N<ret>D<f5>"), and every byte written is recorded exactly. Outside text
// is shown as a terminal console shows it, on a UTF-8 screen unless
// set_charset() says otherwise.
//
// "<break>" is Ctrl-C typed at that point of the script. A read that
// reaches it, or a write (or any look at the keyboard, check_break) made
// while it is the next key, takes it as the real console does: before the
// break handler is installed it ends the program (ExitCalled, status 130),
// after it it sets the break flag and the keys after it stay for the reads.
// break_at_check(n) types a Ctrl-C during the nth look from now instead,
// for a break in the middle of a listing's output.
//
// "<resize>" is the window changing its size at that point; resize_to()
// adds one that gives the screen a new size as it is taken (by a screen
// read, or by a wait for the window, which passes over the keys before it
// and leaves them for the reads).

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/process.h"

namespace disklore::test {

class ScreenGrid;

// Thrown when the program asks for a key after the script has run out, so a
// test ends where its keys end.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script ran out") {}
};

// Thrown by FakeProcess::exit in place of ending the test program.
struct ExitCalled {
  int status;
  std::string message;
};

class FakeBreak : public BreakControl {
 public:
  void install(volatile std::sig_atomic_t* flag) override { flag_ = flag; }
  void restore() override { flag_ = nullptr; }
  volatile std::sig_atomic_t* flag() const { return flag_; }

 private:
  volatile std::sig_atomic_t* flag_ = nullptr;
};

class FakeProcess : public Process {
 public:
  [[noreturn]] void exit(int status, std::string_view message) override {
    throw ExitCalled{status, std::string(message)};
  }
};

class ScriptedConsole : public Console {
 public:
  explicit ScriptedConsole(FakeBreak& breaks, std::string_view keys = "") : breaks_(breaks) {
    feed(keys);
  }

  // Adds keys to the end of the script; an invalid notation fails the test.
  void feed(std::string_view keys);
  // Adds a change of the window to `to` to the end of the script.
  void resize_to(std::optional<ScreenSize> to);
  // Everything written so far, and a clear to start afresh.
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }
  size_t keys_left() const { return keys_.size(); }
  // The sizes of the writes made after each key read, up to the next read,
  // in the order the keys were read: how the program answers each key.
  struct Answer {
    Key key;
    std::vector<size_t> writes;
  };
  const std::vector<Answer>& answers() const { return answers_; }

  // Shows every byte written and every scroll on `grid` too (none to stop).
  void show_on(ScreenGrid* grid) { grid_ = grid; }

  void write(std::string_view bytes) override;
  void scroll_window(int top, int bottom, int lines) override;
  void check_break() override;
  bool wait_window_change() override;
  // A Ctrl-C seen at the nth look at the keyboard from now (1: the next
  // write or check_break).
  void break_at_check(int n) { break_in_ = n; }
  // The screen the test gives; the PC's 80 by 24 unless told, none for an
  // output that is no terminal.
  std::optional<ScreenSize> size = ScreenSize{80, 24};
  std::optional<ScreenSize> screen_size() override { return size; }

 protected:
  Key next_key() override;

 private:
  // Ctrl-C taken: the flag, or the end before the handler.
  void take_break();
  // A window change taken from the script: the screen's new size, if it
  // gives one.
  void take_resize();

  FakeBreak& breaks_;
  int break_in_ = 0;
  std::deque<Key> keys_;
  // The size each window change of the script gives, in their order; none
  // for a change that leaves it.
  std::deque<std::optional<std::optional<ScreenSize>>> resizes_;
  std::string output_;
  std::vector<Answer> answers_;
  ScreenGrid* grid_ = nullptr;
};

}  // namespace disklore::test
