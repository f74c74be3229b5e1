// The terminal is put back on every way out, each tried in a child process
// that takes over a pseudo-terminal and then ends.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host/terminal/real_process.h"
#include "platform/host/terminal/signal_break.h"
#include "platform/host/terminal/terminal_console.h"

namespace disklore {
namespace {

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A child's reports (a sanitizer's, say) stay out of the test log.
void quiet() {
  int null = open("/dev/null", O_WRONLY);
  if (null >= 0) dup2(null, 2);
}

struct Ending {
  const char* how;
  std::function<void()> end;  // runs in the child with the console in raw mode
};

TEST(TerminalExit, ModesComeBackOnEveryWayOut) {
  const Ending endings[] = {
      {"exit()", [] { std::exit(3); }},
      {"abort()", [] { std::abort(); }},
      {"SIGTERM", [] { kill(getpid(), SIGTERM); }},
      {"SIGHUP", [] { kill(getpid(), SIGHUP); }},
      {"SIGSEGV sent", [] { kill(getpid(), SIGSEGV); }},
      {"SIGINT before the break handler", [] { kill(getpid(), SIGINT); }},
      {"Ctrl-C before the break handler", [] { SignalBreak().press(); }},
      {"SIGQUIT", [] { kill(getpid(), SIGQUIT); }},
      {"SIGUSR1", [] { kill(getpid(), SIGUSR1); }},
      {"SIGUSR2", [] { kill(getpid(), SIGUSR2); }},
      {"SIGALRM", [] { kill(getpid(), SIGALRM); }},
      {"SIGVTALRM", [] { kill(getpid(), SIGVTALRM); }},
      {"SIGPROF", [] { kill(getpid(), SIGPROF); }},
      {"SIGXCPU", [] { kill(getpid(), SIGXCPU); }},
      {"SIGRTMIN", [] { kill(getpid(), SIGRTMIN); }},
      {"SIGRTMAX", [] { kill(getpid(), SIGRTMAX); }},
      {"a real fault", [] { *reinterpret_cast<volatile int*>(static_cast<uintptr_t>(64)) = 1; }},
  };
  for (const Ending& e : endings) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    pid_t pid = fork();
    if (pid == 0) {
      quiet();
      SignalBreak breaks;
      TerminalConsole console(slave, slave);
      termios raw{};
      tcgetattr(slave, &raw);
      if (same_modes(raw, before)) _exit(90);  // never in raw mode: the test would prove nothing
      e.end();
      _exit(91);  // the ending did not end
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFEXITED(status) && (WEXITSTATUS(status) == 90 || WEXITSTATUS(status) == 91))
        << e.how << ": status " << WEXITSTATUS(status);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << e.how;
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(same_modes(after, before)) << e.how;
    close(master);
    close(slave);
  }
}

// Goes deeper until the stack runs out.
[[gnu::noinline]] int deeper(volatile int* above) {
  volatile int frame[256];
  frame[0] = *above + 1;
  if (frame[0] == -1) return 0;
  return deeper(frame) + frame[1];
}

TEST(TerminalExit, ModesComeBackWhenTheStackRunsOut) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  pid_t pid = fork();
  if (pid == 0) {
    quiet();
    // No signal stack beforehand, as in a program built without sanitizers.
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    SignalBreak breaks;
    TerminalConsole console(slave, slave);
    volatile int top = 0;
    _exit(deeper(&top) == 0 ? 91 : 92);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 90);
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_TRUE(same_modes(after, before));
  close(master);
  close(slave);
}

TEST(TerminalExit, SignalsEndTheProgramAsTheyWould) {
  // After the terminal is put back, the signal takes its own course: the
  // parent sees the program ended by it.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGABRT, SIGUSR1, SIGALRM, SIGXCPU}) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    pid_t pid = fork();
    if (pid == 0) {
      SignalBreak breaks;
      TerminalConsole console(slave, slave);
      raise(sig);
      _exit(91);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    close(master);
    close(slave);
  }
}

// Started with its standard streams closed, the program still never opens
// a file in their place: its screen output would go into that file. What
// is looked at is the child's own: which name each stream was opened on,
// and how. The kind of /dev/null itself is the machine's, and any process
// that may (a program that renames a file over it as root) changes it.
bool on_null(int fd, int access) {
  char link[64];
  const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  const int flags = fcntl(fd, F_GETFL);
  return n > 0 && std::string_view(link, static_cast<size_t>(n)).starts_with("/dev/null") &&
         flags != -1 && (flags & O_ACCMODE) == access;
}

TEST(TerminalExit, ClosedStandardStreamsAreNeverTakenByAFile) {
  pid_t pid = fork();
  if (pid == 0) {
    close(0);
    close(1);
    close(2);
    keep_standard_streams();
    const int file = open("/dev/zero", O_RDONLY);
    const bool held = on_null(0, O_RDONLY) && on_null(1, O_WRONLY) && on_null(2, O_WRONLY);
    _exit(file > 2 && held ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Ctrl-C typed (press) and a SIGINT from outside are the same break.
TEST(TerminalExit, TheBreakHandlerOnlySetsTheFlag) {
  const struct {
    const char* how;
    void (*brk)(SignalBreak&);
  } breaks_of[] = {
      {"SIGINT", [](SignalBreak&) { raise(SIGINT); }},
      {"Ctrl-C", [](SignalBreak& b) { b.press(); }},
  };
  for (const auto& b : breaks_of) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    pid_t pid = fork();
    if (pid == 0) {
      SignalBreak breaks;
      TerminalConsole console(slave, slave);
      volatile std::sig_atomic_t flag = 0;
      breaks.install(&flag);
      b.brk(breaks);
      if (flag != 1) _exit(92);
      flag = 0;
      b.brk(breaks);
      if (flag != 1) _exit(93);
      breaks.restore();
      b.brk(breaks);  // ends it again
      _exit(94);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << b.how << ": exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT) << b.how;
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_TRUE(same_modes(after, before)) << b.how;
    close(master);
    close(slave);
  }
}

// A printer command that has ended, or a file at the size limit, makes a
// write fail; the program goes on to report it.
TEST(TerminalExit, WritesThatCannotBeDoneFailWithoutEndingIt) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  char file[] = "/tmp/disklore-fsize-XXXXXX";
  const int fd = mkstemp(file);
  ASSERT_GE(fd, 0);
  pid_t pid = fork();
  if (pid == 0) {
    quiet();
    SignalBreak breaks;
    TerminalConsole console(slave, slave);
    int p[2];
    if (pipe(p) != 0) _exit(80);
    close(p[0]);
    if (write(p[1], "x", 1) != -1 || errno != EPIPE) _exit(81);
    rlimit small{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(82);
    static char block[8192];
    if (pwrite(fd, block, sizeof block, 0) != 4096) _exit(83);  // up to the limit
    if (pwrite(fd, block, 1, 4096) != -1 || errno != EFBIG) _exit(84);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "signal " : "status ")
      << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
  close(fd);
  unlink(file);
  close(master);
  close(slave);
}

}  // namespace
}  // namespace disklore
