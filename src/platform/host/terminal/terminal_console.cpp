#include "platform/host/terminal/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/host/terminal/screen_locale.h"
#include "platform/host/terminal/terminal_modes.h"
#include "platform/host/terminal/window_signal.h"
#include "platform/screen_text.h"

namespace disklore {

namespace {

constexpr std::string_view kClear = "\x1b[2J";
constexpr size_t kFlushAt = 8192;
// Keys held typed ahead before a look without waiting stops reading: a
// flood of input while the program only writes is not taken into memory
// without end.
constexpr size_t kTypeAhead = 4096;

// Writes all of `bytes`, waiting while the terminal is busy. A terminal that
// is gone (hang-up) or refuses takes nothing more; the program finds out at
// its next read.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
    } else {
      return;
    }
  }
}

// The length of the character at `at` of an image's name, as the window
// title may show it: printable ASCII, or a whole UTF-8 sequence of a
// printable character; 0 for a byte that a terminal could take as a
// control (DEL, a C1 control whether raw or encoded, which can end the
// title early, or a byte of no valid sequence). Control characters below
// 20h count 1 and are left out by the caller.
size_t title_char(std::string_view s, size_t at) {
  char32_t c;
  const size_t n = utf8_char(s, at, &c);
  if (n == 0 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return 0;
  return n;
}

}  // namespace

TerminalConsole::TerminalConsole(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  terminal::install_exit_guards();
  in_is_tty_ = isatty(in_fd_) != 0;
  raw_ = terminal::enter_raw_mode(in_fd_);
  out_is_tty_ = isatty(out_fd_) != 0;
  set_charset(terminal::screen_charset());
  terminal::watch_window();
}

TerminalConsole::~TerminalConsole() {
  restore();
}

void TerminalConsole::write(std::string_view bytes) {
  if (!bytes.empty() && video_reset_) {
    video_reset_ = false;
    if (out_is_tty_) terminal::set_screen_written(out_fd_, true);
  }
  for (char c : bytes) {
    out_.push_back(c);
    // ANSI.SYS homes the cursor on erase display; terminals do not.
    if (c == kClear[clear_match_]) {
      if (++clear_match_ == kClear.size()) {
        out_ += "\x1b[H";
        clear_match_ = 0;
      }
    } else {
      clear_match_ = c == kClear[0] ? 1 : 0;
    }
  }
  // On a screen each finished line shows at once, so that the messages of a
  // long walk or listing are seen as they come; elsewhere output gathers.
  if (out_.size() >= kFlushAt || (out_is_tty_ && bytes.find('\n') != std::string_view::npos))
    flush();
  check_break();
}

void TerminalConsole::check_break() {
  read_waiting();
  // Each break and hold in the order typed: a Ctrl-C after a Ctrl-S ends
  // the hold as the break. Only a person at a terminal holds the output:
  // from a pipe or a file a Ctrl-S is a key like others.
  for (;;) {
    const std::optional<size_t> hold = in_is_tty_ ? decoder_.find_hold() : std::nullopt;
    if (decoder_.take_break(hold.value_or(SIZE_MAX))) {
      press_break();
      continue;
    }
    if (!hold) return;
    decoder_.take_at(*hold);
    hold_output(*hold);
  }
}

void TerminalConsole::hold_output(size_t at) {
  flush();
  while (decoder_.held() <= at) {
    if (ended_ || at_end_ || !read_more()) {
      ended_ = true;  // nothing can end the hold; the next read ends the program
      return;
    }
  }
  if (decoder_.take_at(at).is_break()) press_break();
}

bool TerminalConsole::wait_window_change() {
  const int window = terminal::window_fd();
  for (;;) {
    flush();
    if (terminal::take_window_change()) return true;
    if (window < 0 || ended_ || at_end_) return false;
    // Keys typed meanwhile are taken in for the reads, up to the limit of
    // what is held typed ahead.
    pollfd p[2] = {{window, POLLIN, 0}, {in_fd_, POLLIN, 0}};
    const nfds_t n = decoder_.held() < kTypeAhead ? 2 : 1;
    if (poll(p, n, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 2 && (p[1].revents & POLLIN)) {
      read_waiting();
    } else if (n == 2 && p[1].revents) {
      at_end_ = true;  // a hang-up or an error: the next read ends
    }
    while (decoder_.take_break()) press_break();
  }
}

void TerminalConsole::feed(const unsigned char* bytes, size_t n) {
  // Characters are typed on a terminal; a pipe or a file gives bytes, in
  // every locale.
  decoder_.set_typed(in_is_tty_ && charset() == ScreenCharset::kUtf8 ? terminal::Typed::kUtf8
                                                                     : terminal::Typed::kBytes);
  for (size_t i = 0; i < n; ++i) decoder_.feed(bytes[i]);
}

bool TerminalConsole::deliver(Key k) {
  if (k.is_break()) {
    press_break();
    return false;
  }
  if (k == Key::extended(scan::kF12)) {
    if (swap_key_) swap_key_();
    return false;
  }
  if (k == Key::extended(terminal::kUntypable)) {
    write("\a");
    return false;
  }
  return true;
}

void TerminalConsole::press_break() {
  flush();
  if (break_key_)
    break_key_();
  else
    raise(SIGINT);
}

std::optional<ScreenSize> TerminalConsole::screen_size() {
  winsize ws{};
  if (!out_is_tty_ || ioctl(out_fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return std::nullopt;
  return ScreenSize{ws.ws_col, ws.ws_row};
}

void TerminalConsole::scroll_window(int top, int bottom, int lines) {
  if (top < 0) top = 0;
  if (bottom > 23) bottom = 23;
  if (top > bottom || lines < 0) return;
  char buf[48];
  std::string s =
      "\x1b"
      "7";  // the BIOS scroll leaves the cursor where it was
  if (lines == 0 || lines > bottom - top) {
    // Clearing the window: each of its rows erased.
    for (int r = top; r <= bottom; ++r) {
      std::snprintf(buf, sizeof buf, "\x1b[%d;1H\x1b[2K", r + 1);
      s += buf;
    }
  } else {
    // The window as the scroll region, and a line feed (IND) at its bottom
    // row for each line: the Linux console has no scroll-up sequence (SU),
    // and every terminal scrolls a region on IND.
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dr\x1b[%d;1H", top + 1, bottom + 1, bottom + 1);
    s += buf;
    for (int i = 0; i < lines; ++i)
      s += "\x1b"
           "D";
    s += "\x1b[r";
  }
  s += "\x1b"
       "8";
  out_ += s;  // not through write(): nothing in it is an erase display
}

void TerminalConsole::set_title(const std::string& title) {
  if (!isatty(out_fd_)) return;
  std::string s = "\x1b]0;";
  for (size_t i = 0; i < title.size();) {
    const size_t n = title_char(title, i);
    if (n == 0) {
      s.push_back('?');
      ++i;
    } else {
      if (static_cast<unsigned char>(title[i]) >= 0x20) s.append(title, i, n);
      i += n;
    }
  }
  s += "\x07";
  out_ += s;
  flush();
}

void TerminalConsole::flush() {
  if (out_.empty()) return;
  write_all(out_fd_, out_);
  out_.clear();
}

void TerminalConsole::restore() {
  // Whatever screen the program left, the shell after it writes in normal
  // video (the comment editor shows its values bold, and the end of the
  // input can come while it does).
  if (out_is_tty_ && !video_reset_) {  // after anything the program wrote
    out_ += "\x1b[0m";
    video_reset_ = true;
  }
  flush();
  terminal::set_screen_written(out_fd_, false);
  if (raw_) terminal::restore_modes();
  raw_ = false;
}

Key TerminalConsole::next_key() {
  for (;;) {
    flush();
    if (terminal::take_window_change()) return Key::window_changed();
    if (auto k = decoder_.next()) {
      if (deliver(*k)) return *k;
      continue;
    }
    if (ended_ || !read_more()) {
      ended_ = true;
      decoder_.expire();  // what was held before the end is complete
      if (auto k = decoder_.next()) {
        if (deliver(*k)) return *k;
        continue;
      }
      input_ended();
    }
  }
}

bool TerminalConsole::read_more() {
  using Clock = std::chrono::steady_clock;
  const bool short_wait = decoder_.waiting();
  const Clock::time_point deadline = Clock::now() + escape_wait_;
  for (;;) {
    int timeout = -1;
    if (short_wait) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    // The window's pipe beside the input: a change of its size ends the
    // wait, and the key read hands it on.
    pollfd p[2] = {{in_fd_, POLLIN, 0}, {terminal::window_fd(), POLLIN, 0}};
    int r = poll(p, p[1].fd >= 0 ? 2 : 1, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;  // Ctrl-C: the break flag is set, the read goes on
      return false;
    }
    if (r == 0) {
      decoder_.expire();
      return true;
    }
    if (p[0].revents == 0) return true;  // only the window changed
    unsigned char buf[256];
    ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      feed(buf, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return false;  // end of file, or the terminal is gone (EIO)
  }
}

void TerminalConsole::read_waiting() {
  while (!ended_ && !at_end_ && decoder_.held() < kTypeAhead) {
    pollfd p{in_fd_, POLLIN, 0};
    const int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    // Nothing waiting; or a hang-up or an error, which the next read finds.
    if (r <= 0 || !(p.revents & POLLIN)) return;
    unsigned char buf[256];
    const ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return;
    if (n == 0) {
      at_end_ = true;
      return;
    }
    feed(buf, static_cast<size_t>(n));
  }
}

void TerminalConsole::input_ended() {
  flush();
  if (end_of_input_) end_of_input_();
  static constexpr std::string_view kMessage = "disklore: the input has ended\n";
  restore();  // first, so that the message is not written in the program's modes
  write_all(2, kMessage);
  std::exit(1);
}

}  // namespace disklore
