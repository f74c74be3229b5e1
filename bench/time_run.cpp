// Times whole processes as a user waits for them, without the shell's own
// start-up in the figure: runs one or more commands one after the other,
// each with its input from a file, its standard output into a pipe that
// this tool reads to its end (a tool writing to /dev/null may stop early,
// or skip the work of formatting; a pipe costs it what a terminal or a
// reader would) and its errors to /dev/null, and prints the wall time from
// the first fork to the last exit in microseconds. A command that fails
// makes the tool fail. With -c it prints the CPU time the commands took
// (user and system) after the wall time: on a loaded machine the wall time
// holds waits for a core, the CPU time does not.
//   time_run [-c] INPUT COMMAND [ARGS...] [';' COMMAND [ARGS...]]...
// INPUT "-" is /dev/null.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads the pipe to its end, the bytes thrown away.
void drain(int fd) {
  static char buf[1 << 16];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0 || (n < 0 && errno != EINTR)) return;
  }
}

long long micros(const timeval& t) {
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

// Runs argv to its end, adding its CPU time to cpu_us; true when it exited
// with status 0.
bool run(const char* input, std::vector<char*>& argv, long long& cpu_us) {
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int in = open(std::strcmp(input, "-") == 0 ? "/dev/null" : input, O_RDONLY);
    int err = open("/dev/null", O_WRONLY);
    if (in < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out[1], 1);
    dup2(err, 2);
    close(out[0]);
    close(out[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  drain(out[0]);
  close(out[0]);
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) return false;
  cpu_us += micros(use.ru_utime) + micros(use.ru_stime);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool cpu = argc > 1 && std::strcmp(argv[1], "-c") == 0;
  if (cpu) {
    --argc;
    ++argv;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: time_run [-c] INPUT COMMAND [ARGS...] [';' COMMAND...]\n");
    return 2;
  }
  std::vector<std::vector<char*>> commands(1);
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], ";") == 0) {
      commands.emplace_back();
    } else {
      commands.back().push_back(argv[i]);
    }
  }
  long long cpu_us = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto& c : commands) {
    if (c.empty() || !run(argv[1], c, cpu_us)) {
      std::fprintf(stderr, "time_run: %s failed\n", c.empty() ? "(empty)" : c[0]);
      return 1;
    }
  }
  const auto t = std::chrono::steady_clock::now() - t0;
  const auto wall_us =
      static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(t).count());
  if (cpu) {
    std::printf("%lld %lld\n", wall_us, cpu_us);
  } else {
    std::printf("%lld\n", wall_us);
  }
  return 0;
}
