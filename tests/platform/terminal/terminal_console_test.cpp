#include "platform/host/terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

namespace disklore {
namespace {

// Thrown by the end-of-input hook, so that a test sees the end instead of
// the program ending.
struct InputEnded {};

// A console between two descriptor pairs the test holds the other ends of.
// Input is a packet socket, so each type() is one read() on the console's
// side: a sequence can be split across reads exactly where the test says.
// With kTerminal the input is a pseudo-terminal instead, as a person types:
// the bytes of one type() may then come in more than one read, or several
// in one.
enum class Keys { kPacket, kTerminal };

struct Wired {
  explicit Wired(Keys keys = Keys::kPacket) {
    if (keys == Keys::kTerminal) {
      EXPECT_EQ(openpty(&in[1], &in[0], nullptr, nullptr, nullptr), 0);
    } else {
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, in), 0);
    }
    EXPECT_EQ(pipe2(out, O_CLOEXEC | O_NONBLOCK), 0);
    console = std::make_unique<TerminalConsole>(in[0], out[1]);
    console->set_end_of_input([] { throw InputEnded{}; });
    console->set_escape_wait(std::chrono::milliseconds(60000));
  }
  ~Wired() {
    console.reset();
    for (int fd : {in[0], in[1], out[0], out[1]})
      if (fd >= 0) close(fd);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(in[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close_input() {
    close(in[1]);
    in[1] = -1;
  }
  // What the console has written out so far.
  std::string written() {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
  }
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  std::unique_ptr<TerminalConsole> console;
};

TEST(TerminalConsoleOutput, EraseDisplayHomesAsTheConsoleDriverDid) {
  struct {
    std::vector<std::string> writes;
    std::string bytes;
  } cases[] = {
      {{"\x1b[2J"}, "\x1b[2J\x1b[H"},
      {{"\x1b[H\x1b[2J"}, "\x1b[H\x1b[2J\x1b[H"},
      {{"ab\x1b[2Jcd"}, "ab\x1b[2J\x1b[Hcd"},
      {{"\x1b[", "2", "J"}, "\x1b[2J\x1b[H"},  // split across writes
      {{"\x1b\x1b[2J"}, "\x1b\x1b[2J\x1b[H"},
      {{"\x1b[2K\x1b[22J\x1b[K"}, "\x1b[2K\x1b[22J\x1b[K"},  // other erases unchanged
      {{"\x1b[1mA\x1b[0m\n"}, "\x1b[1mA\x1b[0m\n"},
  };
  for (const auto& c : cases) {
    Wired w;
    for (const std::string& s : c.writes) w.console->write(s);
    EXPECT_EQ(w.written(), "") << "nothing goes out before a read or a flush";
    w.console->flush();
    EXPECT_EQ(w.written(), c.bytes);
  }
}

// The window scrolls through a scroll region and IND, which every terminal
// family knows; the Linux console has no SU (CSI S), so a window scrolled
// with it would not move there.
TEST(TerminalConsoleOutput, ScrollWindow) {
  struct {
    int top, bottom, lines;
    std::string bytes;
  } cases[] = {
      {14, 22, 1,
       "\x1b"
       "7\x1b[15;23r\x1b[23;1H\x1b"
       "D\x1b[r\x1b"
       "8"},
      {0, 23, 3,
       "\x1b"
       "7\x1b[1;24r\x1b[24;1H\x1b"
       "D\x1b"
       "D\x1b"
       "D\x1b[r\x1b"
       "8"},
      {20, 22, 0,
       "\x1b"
       "7\x1b[21;1H\x1b[2K\x1b[22;1H\x1b[2K\x1b[23;1H\x1b[2K\x1b"
       "8"},
      {21, 22, 5,
       "\x1b"
       "7\x1b[22;1H\x1b[2K\x1b[23;1H\x1b[2K\x1b"
       "8"},  // more than it holds
      {5, 4, 1, ""},
      {5, 9, -1, ""},
  };
  for (const auto& c : cases) {
    Wired w;
    w.console->scroll_window(c.top, c.bottom, c.lines);
    w.console->flush();
    EXPECT_EQ(w.written(), c.bytes) << c.top << "-" << c.bottom << " " << c.lines;
  }
}

TEST(TerminalConsoleOutput, TheScreenSizeIsTheTerminalsOwn) {
  Wired w;  // the output is a pipe: no size to tell
  EXPECT_FALSE(w.console->screen_size());
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 30;
  ws.ws_col = 100;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  {
    TerminalConsole con(w.in[0], slave);
    std::optional<ScreenSize> size = con.screen_size();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->cols, 100);
    EXPECT_EQ(size->rows, 30);
    ws.ws_row = 20;
    ws.ws_col = 60;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);  // the window resized
    size = con.screen_size();
    ASSERT_TRUE(size);
    EXPECT_EQ(size->cols, 60);
    EXPECT_EQ(size->rows, 20);
  }
  close(master);
  close(slave);
}

// Whatever video the program left on (the comment editor's bold values),
// the terminal gets normal video back with its modes.
TEST(TerminalConsoleOutput, NormalVideoComesBackAfterWhatWasWritten) {
  Wired w;
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    TerminalConsole con(w.in[0], slave);
    con.write("\x1b[1mbold");
    con.restore();
    con.restore();  // once only
  }
  char buf[64];
  ssize_t n = read(master, buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "\x1b[1mbold\x1b[0m");
  close(master);
  close(slave);
}

TEST(TerminalConsoleOutput, TitleOnlyOnATerminal) {
  Wired w;  // the output is a pipe
  w.console->set_title("A: DISK1.IMG");
  w.console->flush();
  EXPECT_EQ(w.written(), "");

  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  {
    TerminalConsole con(w.in[0], slave);
    // A file name with control characters cannot end the title early: not
    // with ESC or BEL, nor with a C1 string terminator (9Ch) or CSI (9Bh),
    // raw or encoded, which an 8-bit terminal obeys. UTF-8 names stay.
    con.set_title(
        "A: \x1b]2;x\x07"
        "DISK1.IMG  B: d\x9c\x9b"
        "2Jx \xc2\x9c \xc3\xa9t\xc3\xa9.img \xe2\x82");
  }
  char buf[256];
  ssize_t n = read(master, buf, sizeof buf);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)),
            "\x1b]0;A: ]2;xDISK1.IMG  B: d??2Jx ?? \xc3\xa9t\xc3\xa9.img ??\x07");
  close(master);
  close(slave);
}

TEST(TerminalConsoleInput, OutputIsWrittenBeforeEveryRead) {
  Wired w;
  w.console->write("Enter option: ");
  w.type("d");
  EXPECT_EQ(w.console->read_echo(), 'd');
  EXPECT_EQ(w.written(), "Enter option: ");
  w.type("\r");
  EXPECT_EQ(w.console->read_noecho(), '\r');
  EXPECT_EQ(w.written(), "d") << "the echo goes out with the next read";
}

TEST(TerminalConsoleInput, AnExtendedKeyIsZeroThenItsScanCodeToEitherByteRead) {
  Wired w;
  w.type("\x1bOP");
  w.type("\x1b[3~");
  w.type("x");
  EXPECT_EQ(w.console->read_noecho(), 0);
  EXPECT_EQ(w.console->read_echo(), 0x3B) << "F1's scan code waits for the next read";
  EXPECT_EQ(w.console->read_echo(), 0);
  EXPECT_EQ(w.console->read_noecho(), 0x53);
  EXPECT_EQ(w.console->read_bios(), 'x');
}

// A key taken by a byte read ("hit any key" answered with F1) owes its scan
// code to the byte reads; a BIOS read in between (the comment editor) gets
// the next key typed, never that scan code as a character.
TEST(TerminalConsoleInput, TheBiosReadLeavesAScanCodeOwedToTheByteReads) {
  Wired w;
  w.type("\x1bOP");
  w.type("x");
  EXPECT_EQ(w.console->read_noecho(), 0);
  EXPECT_EQ(w.console->read_bios(), 'x');
  EXPECT_EQ(w.console->read_noecho(), 0x3B);
}

TEST(TerminalConsoleInput, ASequenceSplitAcrossReadsIsOneKey) {
  Wired w;
  w.type("\x1b");
  w.type("[2");
  w.type("1~");
  w.type("\x1b[");
  w.type("[A");
  EXPECT_EQ(w.console->read_bios(), 0x4400);
  EXPECT_EQ(w.console->read_bios(), 0x3B00);
}

TEST(TerminalConsoleInput, LoneEscapeAfterTheWait) {
  Wired w;
  w.console->set_escape_wait(std::chrono::milliseconds(1));
  w.type("\x1b");
  EXPECT_EQ(w.console->read_bios(), 0x011B);
  // Bytes that come after the wait are keys of their own.
  w.type("[A");
  EXPECT_EQ(w.console->read_noecho(), '[');
  EXPECT_EQ(w.console->read_noecho(), 'A');
}

TEST(TerminalConsoleInput, F12GoesToTheSwapHookAndNeverToTheProgram) {
  Wired w;
  int swaps = 0;
  w.console->set_swap_key([&] { ++swaps; });
  w.type("\x1b[24~\x1b[24~");
  w.type("a");
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_EQ(swaps, 2);
  w.type("\x1b[24;2~");  // Shift-F12 is a key like others
  EXPECT_EQ(w.console->read_bios(), 0x8800);
  EXPECT_EQ(swaps, 2);
}

TEST(TerminalConsoleInput, EndOfInputCallsTheHookWithoutReadingAgain) {
  Wired w;
  w.type("a\x1b");
  w.close_input();
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_EQ(w.console->read_noecho(), 0x1B) << "an ESC held at the end is the Escape key";
  EXPECT_THROW(w.console->read_noecho(), InputEnded);
  EXPECT_THROW(w.console->read_noecho(), InputEnded) << "and again, never a spin or a key";
}

// Ctrl-C (03h) goes to the break hook at every kind of read, wherever it
// stands among the keys, and is never a key itself.
TEST(TerminalConsoleBreak, CtrlCIsNeverAKey) {
  Wired w;
  int breaks = 0;
  w.console->set_break_key([&] { ++breaks; });
  w.type(
      "\x03"
      "a\x03");
  w.type("\x03");
  w.type("\x1bOP\x03x");
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_EQ(breaks, 1) << "the keys before it are read first";
  EXPECT_EQ(w.console->read_bios(), 0x3B00);
  EXPECT_EQ(breaks, 3);
  EXPECT_EQ(w.console->read_echo(), 'x');
  EXPECT_EQ(breaks, 4);
  w.type("\x03");
  w.close_input();
  EXPECT_THROW(w.console->read_noecho(), InputEnded) << "a break is no key, even at the end";
  EXPECT_EQ(breaks, 5);
}

// A write looks at the keyboard without waiting: a Ctrl-C typed meanwhile
// is taken then, and the keys typed around it stay queued in order, a
// sequence cut between the look and the read still one key.
TEST(TerminalConsoleBreak, ACtrlCTypedWhileItWritesIsSeenAtTheWrite) {
  Wired w;
  int breaks = 0;
  std::string out_at_break;
  w.console->set_break_key([&] {
    ++breaks;
    out_at_break = w.written();
  });
  w.console->write("line 1\n");
  EXPECT_EQ(breaks, 0);
  w.type("ab");
  w.type("\x03");
  w.type("c\x1b[");
  w.console->write("line 2\n");
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(out_at_break, "line 1\nline 2\n") << "what was written goes out first";
  w.console->write("line 3\n");
  w.console->check_break();
  EXPECT_EQ(breaks, 1) << "taken once";
  w.type("A");
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_EQ(w.console->read_noecho(), 'b');
  EXPECT_EQ(w.console->read_noecho(), 'c');
  EXPECT_EQ(w.console->read_bios(), 0x4800) << "ESC [ then A: the up arrow";
  EXPECT_EQ(breaks, 1);
}

TEST(TerminalConsoleBreak, AWriteNeverWaitsForAKeyNorTakesTheEnd) {
  Wired w;
  int breaks = 0;
  w.console->set_break_key([&] { ++breaks; });
  w.console->write("nothing typed\n");  // returns at once
  w.type("\x1b");
  w.type("z");
  w.close_input();
  w.console->write("x");
  w.console->write("y");
  EXPECT_EQ(breaks, 0);
  EXPECT_EQ(w.console->read_noecho(), 0x1B);
  EXPECT_EQ(w.console->read_noecho(), 'z');
  EXPECT_THROW(w.console->read_noecho(), InputEnded);
}

std::atomic<int> g_interrupts{0};
void count_interrupt(int) {
  g_interrupts.fetch_add(1);
}

TEST(TerminalConsoleInput, AnInterruptedWaitGoesOn) {
  // A signal without SA_RESTART (one the program leaves alone: urgent data
  // on a socket), as a SIGINT from outside interrupts the console's poll.
  struct sigaction sa {
  }, old{};
  sa.sa_handler = count_interrupt;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGURG, &sa, &old), 0);
  g_interrupts = 0;
  Wired w;
  pthread_t reader = pthread_self();
  std::thread interrupter([&] {
    while (g_interrupts.load() < 50) {
      pthread_kill(reader, SIGURG);
      std::this_thread::yield();
    }
    w.type("k");
  });
  int key = -1;
  EXPECT_NO_THROW(key = w.console->read_noecho()) << "an interrupt is no end of input";
  interrupter.join();
  EXPECT_EQ(key, 'k');
  sigaction(SIGURG, &old, nullptr);
}

// Waits, with a deadline, until the console has written out `text` (all
// it wrote is gathered into `seen`).
bool wait_written(Wired& w, std::string& seen, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{w.out[0], POLLIN, 0};
    poll(&p, 1, 100);
    seen += w.written();
  }
  return true;
}

// Ctrl-S typed while the program writes holds the output, what was written
// out first, until the next key, which is no input; the keys typed before
// it stay for the reads.
TEST(TerminalConsoleHold, CtrlSHoldsTheOutputUntilTheNextKey) {
  Wired w(Keys::kTerminal);
  w.console->write("line 1\n");
  w.type("a\x13");
  std::atomic<bool> returned{false};
  std::string seen;
  std::thread typist([&] {
    EXPECT_TRUE(wait_written(w, seen, "line 1\nline 2\n")) << seen;
    EXPECT_FALSE(returned.load()) << "the write waits while the output is held";
    w.type("\x11");  // Ctrl-Q
  });
  w.console->write("line 2\n");
  returned = true;
  typist.join();
  w.console->write("line 3\n");
  w.type("z");
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_EQ(w.console->read_noecho(), 'z') << "the key that ended the hold was no input";
  EXPECT_EQ(seen + w.written(), "line 1\nline 2\nline 3\n");
}

TEST(TerminalConsoleHold, AKeyTypedAfterCtrlSEndsTheHoldAtOnce) {
  Wired w(Keys::kTerminal);
  w.type("\x13x\x13\x1b[Ay");
  w.console->write("out\n");  // two holds, each ended by the key after it
  EXPECT_EQ(w.console->read_noecho(), 'y');
}

TEST(TerminalConsoleHold, CtrlCEndsTheHoldAsTheBreak) {
  Wired w(Keys::kTerminal);
  int breaks = 0;
  w.console->set_break_key([&] { ++breaks; });
  w.type("\x13\x03k");
  w.console->write("out\n");
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(w.console->read_noecho(), 'k');
}

TEST(TerminalConsoleHold, TheEndOfTheInputEndsTheHoldAndTheNextRead) {
  Wired w(Keys::kTerminal);
  w.type("\x13");
  w.close_input();
  w.console->write("out\n");
  EXPECT_THROW(w.console->read_noecho(), InputEnded);
}

// From a pipe or a file nobody reads the screen to let a hold go: a
// Ctrl-S typed ahead is a key like others, and so is the key after it.
TEST(TerminalConsoleHold, CtrlSNotFromATerminalHoldsNothing) {
  Wired w;
  w.type(
      "a\x13"
      "b");
  w.close_input();
  w.console->write("out\n");
  w.console->flush();
  EXPECT_EQ(w.written(), "out\n");
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_EQ(w.console->read_noecho(), 0x13);
  EXPECT_EQ(w.console->read_noecho(), 'b');
}

TEST(TerminalConsoleHold, CtrlSAtAReadIsAKey) {
  Wired w(Keys::kTerminal);
  w.type("\x13");
  EXPECT_EQ(w.console->read_noecho(), 0x13);
}

// On a UTF-8 terminal a typed character is its code page 437 byte; one
// without a form there sounds the bell and is no key. Other terminals type
// bytes.
TEST(TerminalConsoleInput, TypedCharactersByTheScreensCharacterSet) {
  Wired w(Keys::kTerminal);
  w.console->set_charset(ScreenCharset::kUtf8);
  w.type("\xc3\xa9\xe2\x82\xac");
  w.type("\xc3");
  w.type("\x9fx");
  EXPECT_EQ(w.console->read_noecho(), 0x82);
  EXPECT_EQ(w.console->read_noecho(), 0xe1) << "a character split across writes";
  EXPECT_EQ(w.written(), "\a") << "the euro sign has no form";
  EXPECT_EQ(w.console->read_noecho(), 'x');

  w.console->set_charset(ScreenCharset::kAscii);
  w.type("\xc3\xa9");
  EXPECT_EQ(w.console->read_noecho(), 0xc3);
  EXPECT_EQ(w.console->read_noecho(), 0xa9);
}

// Keys from a pipe or a file are bytes whatever the locale: 82h is the
// code page's é, and a UTF-8 é its two bytes; nothing rings the bell.
TEST(TerminalConsoleInput, KeysNotFromATerminalAreBytesInAUtf8Locale) {
  Wired w;
  w.console->set_charset(ScreenCharset::kUtf8);
  w.type("\x82*\xc3\xa9\xe2\x82\xac\xff");
  w.close_input();
  for (int b : {0x82, 0x2a, 0xc3, 0xa9, 0xe2, 0x82, 0xac, 0xff})
    EXPECT_EQ(w.console->read_noecho(), b);
  EXPECT_EQ(w.written(), "");
}

// SIGWINCH: a screen read gets the change, every other read passes over
// it; a wait for it keeps the keys typed for the reads after it.
TEST(TerminalConsoleWindow, AChangeOfSizeReachesOnlyTheScreenRead) {
  Wired w;
  raise(SIGWINCH);
  w.type("k");
  EXPECT_EQ(w.console->read_noecho(), 'k');
  raise(SIGWINCH);
  w.type("\x1bOP");
  EXPECT_EQ(w.console->read_screen_key(), Console::kWindowChange);
  EXPECT_EQ(w.console->read_screen_key(), 0x3B00);
}

TEST(TerminalConsoleWindow, AChangeEndsAWaitForItAndTheKeysStay) {
  Wired w;
  w.type("ab");
  std::thread resizer([] { kill(getpid(), SIGWINCH); });
  EXPECT_TRUE(w.console->wait_window_change());
  resizer.join();
  w.type("c");
  EXPECT_EQ(w.console->read_screen_key(), 'a');
  EXPECT_EQ(w.console->read_screen_key(), 'b');
  EXPECT_EQ(w.console->read_screen_key(), 'c');
}

TEST(TerminalConsoleWindow, NoWaitOnceTheInputHasEnded) {
  Wired w;
  w.type("a");
  w.close_input();
  w.console->check_break();
  EXPECT_FALSE(w.console->wait_window_change());
  EXPECT_EQ(w.console->read_noecho(), 'a');
  EXPECT_THROW(w.console->read_noecho(), InputEnded);
}

TEST(TerminalConsoleModes, RawWhileItRunsAndRestoredAfter) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  {
    TerminalConsole con(slave, slave);
    EXPECT_TRUE(con.input_is_terminal());
    termios t{};
    ASSERT_EQ(tcgetattr(slave, &t), 0);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | IEXTEN | ISIG), 0u) << "no signal keys";
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & (OPOST | ONLCR), static_cast<tcflag_t>(OPOST | ONLCR));
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    // Enter arrives as CR, not turned into LF; Ctrl-C, Ctrl-Z and Ctrl-\ arrive
    // as bytes, Ctrl-C as the break and the other two as keys.
    int breaks = 0;
    con.set_break_key([&] { ++breaks; });
    ASSERT_EQ(write(master, "\r\x03\x1a\x1c", 4), 4);
    EXPECT_EQ(con.read_noecho(), 0x0D);
    EXPECT_EQ(con.read_noecho(), 0x1A);
    EXPECT_EQ(con.read_noecho(), 0x1C);
    EXPECT_EQ(breaks, 1);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(std::memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  close(master);
  close(slave);
}

TEST(TerminalConsoleModes, InputFromAPipeChangesNoTerminal) {
  Wired w;
  EXPECT_FALSE(w.console->input_is_terminal());
  w.type("\n");
  EXPECT_EQ(w.console->read_noecho(), 0x0A) << "bytes as they come";
}

}  // namespace
}  // namespace disklore
