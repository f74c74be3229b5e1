#pragma once
// The whole program under a pseudo-terminal, for end-to-end tests.
//
//   Session s;                       // starts DISKLORE at 24 x 80, TERM=xterm, in a scratch folder
//   ASSERT_TRUE(start_to_menu(s));   // instructions N, any configuration questions N, the menu
//   s.send_keys("D");                // keys as an xterm sends them ("<f1>", "<esc>", "<break>")
//   ASSERT_TRUE(s.expect("More than 64K"));  // waits (deadline, no sleeps) and consumes
//   s.before();                      // what came between the previous match and this one
//   s.screen().row(0);               // the screen as the user sees it; s.wait_screen(text)
//   s.send_keys("QY");
//   EXPECT_EQ(s.wait_exit(), 0);     // exit status, 128 + signal when a signal ended it
//   EXPECT_TRUE(same_modes(s.modes(), s.modes_at_start()));  // the terminal put back
//   Session p({.input = Input::kPipe}); p.close_input();     // the standard input a pipe
//   Session w({.shell = "\"$0\"; echo status $?"});          // through sh -c, as a user runs it
//   s.signal(SIGSTOP); s.wait_stopped(); s.wait_raw(true);   // job control
//   Session l({.file_size_limit = 8192});                   // as under ulimit -f
//   s.signal_all(SIGTERM);           // to the program and the shell around it
//
// expect() searches the program's output with escape sequences and CRs left
// out, from where the last match ended; wait_screen() looks at the screen.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/screen.h"

namespace disklore::e2e {

enum class Input { kTerminal, kPipe };

struct Options {
  Input input = Input::kTerminal;
  // Extra environment variables (DISKLORE_TODAY, ...).
  std::vector<std::pair<std::string, std::string>> env = {};
  // The folder to run in, kept afterwards; empty: a fresh scratch folder,
  // removed at the end.
  std::string dir = {};
  // A script for /bin/sh -c that starts the program as "$0"; empty: the
  // program is started itself. The exit status is then the shell's.
  std::string shell = {};
  // The size of the terminal, which it tells the program.
  int rows = 24, cols = 80;
  // How long each wait may take.
  std::chrono::milliseconds deadline{20000};
  // The terminal a UTF-8 one, or an 8-bit one (see Screen).
  bool utf8_screen = true;
  // A file size limit for the program (ulimit -f), in bytes; 0: ours.
  size_t file_size_limit = 0;
};

class Session {
 public:
  explicit Session(Options options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits until `text` has been written after the last match; true when it
  // came before the deadline (and before the program ended).
  bool expect(std::string_view text);
  // The first of `texts` to come: its index, or -1.
  int expect_any(const std::vector<std::string_view>& texts);
  // The output between the previous match and the last one.
  const std::string& before() const { return before_; }
  // Everything written so far, escape sequences left out.
  const std::string& output() const { return plain_; }
  // The last window title the program set.
  const std::string& title() const { return title_; }

  // Waits until the screen shows `text`.
  bool wait_screen(std::string_view text);
  const Screen& screen() const { return screen_; }

  // Bytes to the program's input, exactly as given.
  void send(std::string_view bytes);
  // Keys in the key notation, as an xterm sends them.
  void send_keys(std::string_view keys);
  // Ends the input: the pipe closed, or the terminal hung up.
  void close_input();
  void signal(int sig);
  // The signal to every process of the session (the program, and the shell
  // that started it), as a kill of the whole job sends it.
  void signal_all(int sig);
  // Gives the terminal a new size and tells the program (SIGWINCH), as a
  // window resized does.
  void resize(int rows, int cols);

  // The exit status (128 + signal if a signal ended it); none when the
  // program is still running at the deadline.
  std::optional<int> wait_exit();
  bool running() const { return !status_; }

  // True once the program has stopped (SIGSTOP, SIGTSTP); false if it ended
  // instead.
  bool wait_stopped();
  // Waits until the terminal is in raw mode (no line editing), or out of
  // it; false at the deadline.
  bool wait_raw(bool raw);

  // The modes of the program's terminal now, and before it started; and
  // setting them, as a shell does while its job is stopped.
  termios modes() const;
  void set_modes(const termios& t);
  const termios& modes_at_start() const { return start_modes_; }
  const std::string& dir() const { return dir_; }
  // The program's process (the shell's with `shell`).
  pid_t pid() const { return pid_; }

 private:
  using Clock = std::chrono::steady_clock;
  // Takes in what the program wrote, waiting until `until` at most; false
  // when nothing more can come.
  bool pump(Clock::time_point until);
  void take_output(std::string_view bytes);
  void reap();

  Options options_;
  std::string dir_;
  bool own_dir_ = false;
  Screen screen_{options_.rows, options_.cols, options_.utf8_screen};
  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1, input_ = -1, pidfd_ = -1;
  termios start_modes_{};
  std::optional<int> status_;
  std::string plain_, before_;
  std::string osc_, title_;
  size_t consumed_ = 0;
  int strip_state_ = 0;
};

// Answers the start-up's questions and waits for the main menu:
// instructions N, then N to the configuration dialogue's questions when it
// asks them. True once the menu's prompt is there.
bool start_to_menu(Session& s);
// The same from after the instructions: the configuration questions, then
// the menu.
bool reach_menu(Session& s);

// The modes a program can change: flags, and the control characters.
bool same_modes(const termios& a, const termios& b);

inline constexpr std::string_view kMenuPrompt = "Enter option A,C,D,F,G,I,L,N,O,P,Q,R,S,V,W,X:";

}  // namespace disklore::e2e
