#pragma once
// The console: the three key reads of DOS and the BIOS, and the screen.
//
// Both DOS byte reads (01h with echo, 08h without) share one queue: an
// extended key is delivered as two reads, 0 and then its scan code, and the
// scan code waits for whichever read comes next. The BIOS read (INT 16h)
// takes a whole key at once and leaves a scan code owed to the byte reads
// for them.
//
// A window's size can change while the program runs, which the PC's screen
// never did. The change comes as the event Key::window_changed() among the
// keys: the full-screen dialogues that draw themselves again take it through
// read_screen_key(); every other read passes over it.

#include <cstdarg>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/keys.h"
#include "platform/screen_text.h"

namespace disklore {

// The size of a screen in character cells.
struct ScreenSize {
  int cols = 80;
  int rows = 24;
};

class Console {
 public:
  virtual ~Console() = default;

  int read_echo();       // DOS 01h: one byte, echoed
  int read_noecho();     // DOS 08h: one byte, not echoed
  uint16_t read_bios();  // INT 16h 00h: scan code × 256 + character
  // As read_bios, or kWindowChange when the window changed its size.
  uint16_t read_screen_key();
  static constexpr uint16_t kWindowChange = Key::window_changed().bios();

  // Waits until the window changes its size; the keys typed meanwhile stay
  // queued, in order, for the reads (a Ctrl-C is the break as ever). False
  // at once when no change can come (the console cannot tell one, or its
  // input has ended); the caller then goes on as it is.
  virtual bool wait_window_change() { return false; }

  // Writes bytes as the program prints them (ANSI sequences included).
  virtual void write(std::string_view bytes) = 0;
  // INT 10h 06h: scrolls rows top..bottom (0-based, inclusive, full width)
  // up by `lines`; 0 lines clears the window. Rows outside never move.
  virtual void scroll_window(int top, int bottom, int lines) = 0;
  // The screen's size as it is now; none when it cannot be told (the
  // output is no terminal).
  virtual std::optional<ScreenSize> screen_size() { return std::nullopt; }

  // Looks at the keyboard without waiting, as DOS does during its console
  // and device I/O: a Ctrl-C typed ahead is taken as the Ctrl-Break (the
  // break flag set, or the program ended before the break handler is
  // installed), and every other key typed ahead stays queued, in order, for
  // the reads. A Ctrl-S typed ahead holds the output until the next key,
  // which is taken with it and is no input (Ctrl-Q, or any other). The
  // console does it on every write; the program's output streams (the
  // printer, a disk file) call it as they write.
  virtual void check_break() {}

  // printf onto the console; the program's messages are printf formats.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprintf(const char* format, va_list args);

  // Text from outside the program (a disk's labels and names, the
  // catalogue, the configuration) written so that none of it can act on the
  // terminal: each byte as the PC showed it (screen_text.h). The program's
  // own texts and escape sequences go through write() and printf(); a
  // message with an outside part prints shown(part) through its "%s".
  void show(std::string_view outside) { write(shown(outside)); }
  std::string shown(std::string_view outside) const { return screen_text(outside, charset_); }
  // The same for the host's own text (drive map lines, paths): UTF-8.
  void show_host(std::string_view text) { write(shown_host(text)); }
  std::string shown_host(std::string_view text) const { return screen_host_text(text, charset_); }

  // What a program writes to the CON device (a listing to the screen, a
  // file saved under the name CON): its line ends (LF; the terminal adds
  // the CR) and form feeds as they are, every other byte as outside text,
  // since whatever goes to CON is data and never the program's own escape
  // sequences. The names and texts a listing writes there go through
  // show(), so that their own line ends and form feeds are characters too.
  void write_device(std::string_view bytes);

  // What the screen takes bytes as; UTF-8 unless told (the terminal
  // console asks the locale).
  void set_charset(ScreenCharset charset) { charset_ = charset; }
  ScreenCharset charset() const { return charset_; }

 protected:
  // The next key, waiting for it. It never returns a break (the console
  // hands a Ctrl-Break to the break flag and goes on waiting). At the end of
  // input it does not return: the real console ends the program.
  virtual Key next_key() = 0;

 private:
  // The next key that is no change of the window's size.
  Key next_typed_key();

  std::optional<uint8_t> pending_scan_;
  ScreenCharset charset_ = ScreenCharset::kUtf8;
};

}  // namespace disklore
