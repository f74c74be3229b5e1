#include "harness/session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace disklore::e2e {

namespace {

std::string scratch_dir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/disklore-e2e-XXXXXX";
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

// Whether the test gives the variable of `entry` ("NAME=value") itself.
bool given(const Options& o, std::string_view entry) {
  for (const auto& [name, value] : o.env)
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return true;
  return false;
}

// The environment of the program: ours, with TERM=xterm, LINES and COLUMNS
// gone, no configuration folder of the user's (so that a drive map of
// one's own never reaches a test), and the test's own variables in place of
// ours.
std::vector<std::string> child_environment(const Options& o) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view v(*e);
    if (v.starts_with("TERM=") || v.starts_with("LINES=") || v.starts_with("COLUMNS=") ||
        v.starts_with("DISKLORE_") || v.starts_with("XDG_CONFIG_HOME=") || given(o, v))
      continue;
    env.emplace_back(v);
  }
  env.emplace_back("TERM=xterm");
  if (!given(o, "XDG_CONFIG_HOME="))
    env.emplace_back("XDG_CONFIG_HOME=/nonexistent/disklore-tests");
  for (const auto& [name, value] : o.env) env.push_back(name + "=" + value);
  return env;
}

void set_cloexec(int fd) {
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

Session::Session(Options options)
    : options_(std::move(options)),
      dir_(options_.dir.empty() ? scratch_dir() : options_.dir),
      own_dir_(options_.dir.empty()) {
  if (dir_.empty()) {
    ADD_FAILURE() << "no scratch folder: " << std::strerror(errno);
    return;
  }
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options_.rows);
  ws.ws_col = static_cast<unsigned short>(options_.cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  set_cloexec(master_);
  set_cloexec(slave_);
  tcgetattr(slave_, &start_modes_);
  int pipe_fds[2] = {-1, -1};
  if (options_.input == Input::kPipe && pipe2(pipe_fds, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }

  // Everything the child needs is made before the fork.
  std::vector<std::string> env = child_environment(options_);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = DISKLORE_BINARY;
  std::string sh = "/bin/sh", dash_c = "-c", script = options_.shell;
  char* plain_argv[] = {program.data(), nullptr};
  char* shell_argv[] = {sh.data(), dash_c.data(), script.data(), program.data(), nullptr};
  char** argv = script.empty() ? plain_argv : shell_argv;
  rlimit fsize{};
  getrlimit(RLIMIT_FSIZE, &fsize);
  if (options_.file_size_limit) fsize.rlim_cur = options_.file_size_limit;

  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(options_.input == Input::kPipe ? pipe_fds[0] : slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(126);
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return;
  }
  if (options_.input == Input::kPipe) {
    close(pipe_fds[0]);
    input_ = pipe_fds[1];
  } else {
    input_ = master_;
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

Session::~Session() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int st = 0;
    waitpid(pid_, &st, 0);
  }
  if (input_ >= 0 && input_ != master_) close(input_);
  for (int fd : {master_, slave_, pidfd_})
    if (fd >= 0) close(fd);
  if (own_dir_ && !dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

bool Session::expect(std::string_view text) {
  return expect_any({text}) == 0;
}

int Session::expect_any(const std::vector<std::string_view>& texts) {
  const Clock::time_point deadline = Clock::now() + options_.deadline;
  for (;;) {
    size_t best = std::string::npos;
    int which = -1;
    for (size_t i = 0; i < texts.size(); ++i) {
      size_t at = plain_.find(texts[i], consumed_);
      if (at < best) {
        best = at;
        which = static_cast<int>(i);
      }
    }
    if (which >= 0) {
      before_ = plain_.substr(consumed_, best - consumed_);
      consumed_ = best + texts[static_cast<size_t>(which)].size();
      return which;
    }
    if (!pump(deadline)) return -1;
  }
}

bool Session::wait_screen(std::string_view text) {
  const Clock::time_point deadline = Clock::now() + options_.deadline;
  while (!screen_.contains(text))
    if (!pump(deadline)) return false;
  return true;
}

void Session::send(std::string_view bytes) {
  while (!bytes.empty() && input_ >= 0) {
    ssize_t n = ::write(input_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{input_, POLLOUT, 0};
      poll(&p, 1, 1000);
      continue;
    }
    if (n <= 0) {
      ADD_FAILURE() << "the program's input takes no more: " << std::strerror(errno);
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Session::send_keys(std::string_view keys) {
  auto parsed = parse_keys(keys);
  if (!parsed) {
    ADD_FAILURE() << "bad key notation: " << keys;
    return;
  }
  for (Key k : *parsed) {
    std::string bytes = screen_.key_bytes(k);
    if (bytes.empty()) ADD_FAILURE() << "no terminal form for " << format_keys({k});
    send(bytes);
  }
}

void Session::close_input() {
  if (input_ < 0) return;
  if (input_ == master_) {
    // A hang-up: the terminal is gone, and with it the screen.
    close(master_);
    master_ = -1;
  } else {
    close(input_);
  }
  input_ = -1;
}

void Session::signal(int sig) {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

void Session::signal_all(int sig) {
  if (pid_ > 0 && !status_) kill(-pid_, sig);  // the session's leader leads its group
}

void Session::resize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // What the program wrote before the change is shown at the old size.
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    if (master_ < 0 || poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) break;
    take_output(std::string_view(buf, static_cast<size_t>(n)));
  }
  screen_.resize(rows, cols);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &ws);
}

std::optional<int> Session::wait_exit() {
  const Clock::time_point deadline = Clock::now() + options_.deadline;
  while (!status_)
    if (!pump(deadline) && !status_) return std::nullopt;
  return status_;
}

bool Session::wait_stopped() {
  if (pid_ <= 0 || status_) return false;
  // Blocks only until the program stops or ends, which the signal the test
  // sent brings about; an end is left for reap() to take.
  siginfo_t info{};
  int r;
  do r = waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WEXITED | WNOWAIT);
  while (r < 0 && errno == EINTR);
  if (r != 0 || info.si_code != CLD_STOPPED) return false;
  do r = waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED);  // taken
  while (r < 0 && errno == EINTR);
  return r == 0;
}

bool Session::wait_raw(bool raw) {
  const Clock::time_point deadline = Clock::now() + options_.deadline;
  while (((modes().c_lflag & ICANON) == 0) != raw) {
    if (Clock::now() > deadline) return false;
    // Output the program writes meanwhile is taken in, without waiting.
    pump(Clock::now() + std::chrono::milliseconds(1));
  }
  return true;
}

void Session::set_modes(const termios& t) {
  tcsetattr(slave_, TCSANOW, &t);
}

termios Session::modes() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool Session::pump(Clock::time_point until) {
  if (status_ && master_ < 0) return false;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return false;
    // Without a process descriptor the exit is looked for every 20 ms.
    int timeout = status_       ? 0
                  : pidfd_ >= 0 ? static_cast<int>(left.count())
                                : static_cast<int>(std::min<long>(left.count(), 20));
    pollfd p[2] = {{master_, POLLIN, 0}, {status_ ? -1 : pidfd_, POLLIN, 0}};
    int r = poll(p, 2, timeout);
    if (r < 0 && errno == EINTR) continue;
    if (master_ >= 0 && (p[0].revents & POLLIN)) {
      char buf[4096];
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n > 0) {
        take_output(std::string_view(buf, static_cast<size_t>(n)));
        return true;
      }
    }
    if (!status_ && (pidfd_ < 0 || (p[1].revents & POLLIN))) {
      reap();
      if (status_) {
        // What the program wrote before it ended is still to be read.
        char buf[4096];
        ssize_t n;
        while (master_ >= 0 && (n = ::read(master_, buf, sizeof buf)) > 0)
          take_output(std::string_view(buf, static_cast<size_t>(n)));
        return true;
      }
    }
    if (status_) return false;
  }
}

void Session::reap() {
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r != pid_) return;
  status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// Output as text: escape sequences (CSI, OSC, two-byte ESC forms) and CRs
// left out, so expectations read as the program's messages do.
void Session::take_output(std::string_view bytes) {
  screen_.feed(bytes);
  enum { kText, kEsc, kCsi, kOsc, kOscEsc };
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    switch (strip_state_) {
      case kText:
        if (u == 0x1B)
          strip_state_ = kEsc;
        else if (u != '\r')
          plain_.push_back(c);
        break;
      case kEsc:
        strip_state_ = u == '[' ? kCsi : u == ']' ? kOsc : kText;
        break;
      case kCsi:
        if (u >= 0x40 && u <= 0x7E) strip_state_ = kText;
        break;
      case kOsc:
        if (u == 0x07 || u == 0x1B) {
          // A window title ("ESC ] 0 ; text BEL") is kept apart.
          if (osc_.rfind("0;", 0) == 0) title_ = osc_.substr(2);
          osc_.clear();
        } else {
          osc_.push_back(c);
        }
        if (u == 0x07) strip_state_ = kText;
        if (u == 0x1B) strip_state_ = kOscEsc;
        break;
      case kOscEsc:
        strip_state_ = kText;
        break;
      default:
        break;
    }
  }
}

bool reach_menu(Session& s) {
  for (;;) {
    switch (s.expect_any({"Do you want to make any changes",
                          "Do you want to save configuration info?", kMenuPrompt})) {
      case 0:
      case 1:
        s.send_keys("N");
        break;
      case 2:
        return true;
      default:
        return false;
    }
  }
}

bool start_to_menu(Session& s) {
  if (!s.expect("Do you want instructions (Y/N)? ")) return false;
  s.send_keys("N");
  return reach_menu(s);
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace disklore::e2e
