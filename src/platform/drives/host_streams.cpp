#include "platform/drives/host_streams.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace disklore {

namespace {

// fsync on something that holds nothing to push (a pipe, a terminal) is
// not a failure.
bool synced(int fd) {
  if (fsync(fd) == 0) return true;
  return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

class FileStream : public Stream {
 public:
  explicit FileStream(FILE* f) : f_(f) {}
  ~FileStream() override { close(); }
  size_t read(void* buffer, size_t n) override { return f_ ? std::fread(buffer, 1, n, f_) : 0; }
  size_t write(const void* buffer, size_t n) override {
    return f_ ? std::fwrite(buffer, 1, n, f_) : 0;
  }
  bool flush() override { return f_ && std::fflush(f_) == 0 && synced(fileno(f_)); }
  bool close() override {
    if (!f_) return true;
    bool ok = std::ferror(f_) == 0;
    ok = std::fclose(f_) == 0 && ok;
    f_ = nullptr;
    return ok;
  }

 private:
  FILE* f_;
};

class NullStream : public Stream {
 public:
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void*, size_t n) override { return n; }
  bool flush() override { return true; }
  bool close() override { return true; }
};

class ConsoleStream : public Stream {
 public:
  explicit ConsoleStream(Console& console) : console_(console) {}
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    console_.write(std::string_view(static_cast<const char*>(buffer), n));
    return n;
  }
  bool flush() override { return true; }
  bool close() override { return true; }

 private:
  Console& console_;
};

class TextWriter : public Stream {
 public:
  explicit TextWriter(std::unique_ptr<Stream> raw) : raw_(std::move(raw)) {}
  ~TextWriter() override { close(); }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    const char* p = static_cast<const char*>(buffer);
    std::string out;
    out.reserve(n + n / 8 + 1);
    for (size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') out.push_back('\r');
      out.push_back(p[i]);
    }
    // All or nothing as the caller sees it: a short write of the expanded
    // bytes cannot be mapped back to a count of its own bytes.
    return raw_->write(out.data(), out.size()) == out.size() ? n : 0;
  }
  bool flush() override { return raw_->flush(); }
  bool close() override { return raw_->close(); }

 private:
  std::unique_ptr<Stream> raw_;
};

class TextReader : public Stream {
 public:
  explicit TextReader(std::unique_ptr<Stream> raw) : raw_(std::move(raw)) {}
  size_t read(void* buffer, size_t n) override {
    char* out = static_cast<char*>(buffer);
    size_t got = 0;
    while (got < n) {
      int c = peek();
      if (c < 0 || c == 0x1A) {
        ended_ = true;  // Ctrl-Z ends the text for good
        break;
      }
      ++pos_;
      if (c == '\r' && peek() == '\n') {
        ++pos_;
        c = '\n';
      }
      out[got++] = static_cast<char>(c);
    }
    return got;
  }
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return true; }
  bool close() override { return raw_->close(); }

 private:
  int peek() {
    if (ended_) return -1;
    if (pos_ == len_) {
      len_ = raw_->read(buf_, sizeof buf_);
      pos_ = 0;
      if (len_ == 0) return -1;
    }
    return static_cast<unsigned char>(buf_[pos_]);
  }

  std::unique_ptr<Stream> raw_;
  char buf_[4096];
  size_t pos_ = 0, len_ = 0;
  bool ended_ = false;
};

// Holds SIGPIPE back while writing into a command that may have ended, so
// the program gets EPIPE instead of being killed; a SIGPIPE raised meanwhile
// is taken away before the mask is put back.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeHeld() {
    if (sigismember(&old_, SIGPIPE)) return;
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE)) {
      struct timespec zero {};
      sigtimedwait(&pipe_, nullptr, &zero);
    }
    sigprocmask(SIG_SETMASK, &old_, nullptr);
  }

 private:
  sigset_t pipe_, old_;
};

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

std::unique_ptr<Stream> open_host_file(const std::string& path, OpenMode mode) {
  int flags = O_CLOEXEC | O_NONBLOCK;
  const char* fmode = "rb";
  switch (mode) {
    case OpenMode::kReadBinary:
    case OpenMode::kReadText:
      flags |= O_RDONLY;
      break;
    case OpenMode::kWriteBinary:
    case OpenMode::kWriteText:
      // Cut to length only once it is known to be a regular file.
      flags |= O_WRONLY | O_CREAT;
      fmode = "wb";
      break;
    case OpenMode::kAppendText:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      fmode = "ab";
      break;
  }
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool cut = mode == OpenMode::kWriteBinary || mode == OpenMode::kWriteText;
  if (!regular || (cut && ftruncate(fd, 0) != 0) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  FILE* f = fdopen(fd, fmode);
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileStream>(f);
}

std::unique_ptr<Stream> null_stream() {
  return std::make_unique<NullStream>();
}

std::unique_ptr<Stream> text_reader(std::unique_ptr<Stream> raw) {
  if (!raw) return nullptr;
  return std::make_unique<TextReader>(std::move(raw));
}

std::unique_ptr<Stream> text_writer(std::unique_ptr<Stream> raw) {
  if (!raw) return nullptr;
  return std::make_unique<TextWriter>(std::move(raw));
}

std::unique_ptr<Stream> console_stream(Console& console) {
  return std::make_unique<ConsoleStream>(console);
}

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
