// Job control: a stopped program gives the terminal back as it found it,
// and takes its own modes again when it goes on. Each case runs in a child
// process, in a process group of its own as a shell's job is, on a
// pseudo-terminal the test holds.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/host/terminal/signal_break.h"
#include "platform/host/terminal/terminal_console.h"

namespace disklore {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(20);

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Waits until `done` holds, at most the deadline.
bool eventually(const std::function<bool()>& done) {
  const Clock::time_point until = Clock::now() + kDeadline;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// The next byte the child reports, waiting at most the deadline; -1 if none.
int report(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kDeadline).count())) != 1) return -1;
  unsigned char c = 0;
  return read(fd, &c, 1) == 1 ? c : -1;
}

struct Job {
  Job() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(tcgetattr(slave, &before), 0);
    EXPECT_EQ(pipe2(reports, O_CLOEXEC), 0);
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      SignalBreak breaks;
      TerminalConsole console(slave, slave);
      // Every key read is reported; the first report says it is running.
      unsigned char ready = '!';
      if (write(reports[1], &ready, 1) != 1) _exit(90);
      for (;;) {
        unsigned char k = static_cast<unsigned char>(console.read_noecho());
        if (write(reports[1], &k, 1) != 1) _exit(91);
      }
    }
    EXPECT_EQ(report(reports[0]), '!');
  }
  ~Job() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      kill(pid, SIGCONT);
      int st = 0;
      waitpid(pid, &st, 0);
    }
    for (int fd : {master, slave, reports[0], reports[1]}) close(fd);
  }
  termios modes() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
  bool raw() const { return (modes().c_lflag & ICANON) == 0; }
  bool stopped() {
    int st = 0;
    return waitpid(pid, &st, WUNTRACED) == pid && WIFSTOPPED(st);
  }
  // A key typed reaches the program at once, as in raw mode.
  int key(char c) {
    if (write(master, &c, 1) != 1) return -1;
    return report(reports[0]);
  }

  int master = -1, slave = -1, reports[2] = {-1, -1};
  termios before{};
  pid_t pid = -1;
};

TEST(TerminalJobs, AStopFromOutsideGivesTheTerminalBackAndGoingOnTakesItAgain) {
  Job job;
  ASSERT_TRUE(job.raw());
  kill(job.pid, SIGTSTP);
  ASSERT_TRUE(job.stopped());
  EXPECT_TRUE(same_modes(job.modes(), job.before)) << "the shell gets its terminal as it was";
  kill(job.pid, SIGCONT);
  EXPECT_TRUE(eventually([&] { return job.raw(); })) << "raw mode again after fg";
  EXPECT_EQ(job.key('k'), 'k');
  // And a second time: the stop is handled again.
  kill(job.pid, SIGTSTP);
  ASSERT_TRUE(job.stopped());
  EXPECT_TRUE(same_modes(job.modes(), job.before));
  kill(job.pid, SIGCONT);
  EXPECT_TRUE(eventually([&] { return job.raw(); }));
  EXPECT_EQ(job.key('m'), 'm');
}

// SIGSTOP cannot be caught: the shell puts its own modes back while the
// job is stopped, and the program takes its own again on SIGCONT.
TEST(TerminalJobs, AfterAStopThatCannotBeCaughtGoingOnTakesRawModeAgain) {
  Job job;
  kill(job.pid, SIGSTOP);
  ASSERT_TRUE(job.stopped());
  ASSERT_EQ(tcsetattr(job.slave, TCSANOW, &job.before), 0);  // as the shell does
  kill(job.pid, SIGCONT);
  EXPECT_TRUE(eventually([&] { return job.raw(); }));
  EXPECT_EQ(job.key('z'), 'z');
}

}  // namespace
}  // namespace disklore
