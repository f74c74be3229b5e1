// Times whole processes as a user waits for them, without the shell's own
// start-up in the figure: runs one or more commands one after the other,
// each with its input from a file and its output to /dev/null, and prints
// the wall time from the first fork to the last exit in microseconds. A
// command that fails makes the tool fail.
//   time_run INPUT COMMAND [ARGS...] [';' COMMAND [ARGS...]]...
// INPUT "-" is /dev/null.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Runs argv to its end; true when it exited with status 0.
bool run(const char* input, std::vector<char*>& argv) {
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int in = open(std::strcmp(input, "-") == 0 ? "/dev/null" : input, O_RDONLY);
    int out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: time_run INPUT COMMAND [ARGS...] [';' COMMAND...]\n");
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
  const auto t0 = std::chrono::steady_clock::now();
  for (auto& c : commands) {
    if (c.empty() || !run(argv[1], c)) {
      std::fprintf(stderr, "time_run: %s failed\n", c.empty() ? "(empty)" : c[0]);
      return 1;
    }
  }
  const auto t = std::chrono::steady_clock::now() - t0;
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(t).count()));
  return 0;
}
