#include "platform/host/terminal/real_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstdlib>

namespace disklore {

namespace {

void write_stderr(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(2, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void keep_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      ::close(null);
    }
  }
}

void RealProcess::exit(int status, std::string_view message) {
  // The terminal first: the message, and the shell after it, in normal video.
  console_.restore();
  write_stderr(message);
  std::exit(status);
}

}  // namespace disklore
