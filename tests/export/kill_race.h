#pragma once
// A command killed, over and over, at the moment its output file gets a
// name beside OUT.CSV: the window in which a program that writes a file
// whole has a temporary name in the folder. The command runs at idle
// priority on the test's own processor, so that the test, woken by the
// name's appearance, has the processor at once and the signal lands
// inside the window whenever the program leaves one open.

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "export/run_tool.h"

extern char** environ;

namespace disklore::test {

// Runs `argv` in `dir` `times` times, each run killed by the next of
// `signals` when a name beginning "OUT.CSV." appears (or let run to its
// end when none does). The names beginning so left in the folder, each
// removed for the next run.
inline std::vector<std::string> left_by_kills(const Scratch& dir, std::vector<std::string> argv,
                                              int times, const std::vector<int>& signals) {
  std::vector<std::string> left;
  cpu_set_t was, one;
  sched_getaffinity(0, sizeof was, &was);
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  inotify_add_watch(watch, dir.path("").c_str(), IN_CREATE | IN_MOVED_TO);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sched_param idle{};
  posix_spawnattr_setschedpolicy(&attr, SCHED_IDLE);
  posix_spawnattr_setschedparam(&attr, &idle);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSCHEDULER);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addchdir_np(&fa, dir.path("").c_str());
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  for (int run = 0; run < times; ++run) {
    pid_t pid;
    if (posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ) != 0) break;
    bool killed = false;
    int status = 0;
    while (!killed && waitpid(pid, &status, WNOHANG) == 0) {
      pollfd p{watch, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;  // a deadline for each look at the child
      alignas(inotify_event) char buf[4096];
      const ssize_t n = read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n && !killed;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        if (e->len > 0 && std::string(e->name).starts_with("OUT.CSV.")) {
          kill(pid, signals[static_cast<size_t>(run) % signals.size()]);
          killed = true;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    if (killed) waitpid(pid, &status, 0);
    for (const std::string& name : dir.names())
      if (name.starts_with("OUT.CSV.")) {
        left.push_back(name);
        std::filesystem::remove(dir.path(name));
      }
    // Events of this run not yet read go with it.
    char drain[4096];
    while (read(watch, drain, sizeof drain) > 0) {
    }
  }
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  close(watch);
  sched_setaffinity(0, sizeof was, &was);
  return left;
}

}  // namespace disklore::test
