#include "platform/host/drives/host_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/host/disks/sigpipe_held.h"

extern char** environ;

namespace disklore {

// The printer as a command: each listing piped into /bin/sh -c COMMAND.
namespace {

class CommandStream : public Stream {
 public:
  CommandStream(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~CommandStream() override { close(); }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    if (fd_ < 0) return 0;
    SigpipeHeld held;
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, p + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        failed_ = true;
        break;
      }
      done += static_cast<size_t>(w);
    }
    return done;
  }
  bool flush() override { return fd_ >= 0 && !failed_; }
  bool close() override {
    if (fd_ < 0) return closed_ok_;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    pid_t r;
    do r = waitpid(pid_, &status, 0);
    while (r < 0 && errno == EINTR);
    closed_ok_ = !failed_ && r == pid_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return closed_ok_;
  }

 private:
  pid_t pid_;
  int fd_;
  bool failed_ = false;
  bool closed_ok_ = false;
};

}  // namespace

std::unique_ptr<Stream> command_stream(const std::string& command) {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  // Only the read end goes to the command; the write end stays ours.
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attrs;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attrs);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGXFSZ);  // ignored by the program, not by its printer
  posix_spawnattr_setsigmask(&attrs, &none);
  posix_spawnattr_setsigdefault(&attrs, &defaults);
  posix_spawnattr_setpgroup(&attrs, 0);
  posix_spawnattr_setflags(&attrs,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  std::string cmd = command;
  char* argv[] = {sh, dash_c, cmd.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, &attrs, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attrs);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return nullptr;
  }
  return std::make_unique<CommandStream>(pid, fds[1]);
}

}  // namespace disklore
