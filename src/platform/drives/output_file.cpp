#include "platform/drives/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace disklore {

namespace {

// A stream onto a file descriptor; the first error is kept for the message.
class FdStream : public Stream {
 public:
  FdStream(int fd, bool owned) : fd_(fd), owned_(owned) {}
  ~FdStream() override { close(); }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (fd_ >= 0 && done < n) {
      ssize_t w = ::write(fd_, p + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        keep_error(w < 0 ? errno : ENOSPC);
        break;
      }
      done += static_cast<size_t>(w);
    }
    return done;
  }
  bool flush() override {
    if (fd_ < 0) return false;
    if (fsync(fd_) == 0 || errno == EINVAL || errno == EROFS || errno == ENOTSUP) return true;
    keep_error(errno);
    return false;
  }
  bool close() override {
    if (fd_ < 0 || !owned_) return error_ == 0;
    bool ok = ::close(fd_) == 0;
    if (!ok) keep_error(errno);
    fd_ = -1;
    return ok && error_ == 0;
  }
  int error() const { return error_; }

 private:
  void keep_error(int e) {
    if (error_ == 0) error_ = e;
  }
  int fd_;
  bool owned_;
  int error_ = 0;
};

std::string reason(int e) {
  return std::strerror(e);
}

// The mode a new file gets: read and write for all, less the umask.
mode_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::unique_ptr<Stream> standard_output() {
  return std::make_unique<FdStream>(1, false);
}

std::unique_ptr<ReplacingFile> ReplacingFile::create(const std::string& path, std::string* error) {
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = reason(errno);
    return nullptr;
  }
  // The file takes the mode of the one it replaces, else that of a new one.
  struct stat st;
  const mode_t mode = stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : new_file_mode();
  fchmod(fd, mode);
  return std::unique_ptr<ReplacingFile>(
      new ReplacingFile(path, temp, std::make_unique<FdStream>(fd, true)));
}

ReplacingFile::~ReplacingFile() {
  if (committed_) return;
  stream_->close();
  ::unlink(temp_.c_str());
}

bool ReplacingFile::commit(std::string* error) {
  auto& s = static_cast<FdStream&>(*stream_);
  if (!s.flush() || !s.close()) {
    *error = reason(s.error() ? s.error() : EIO);
    return false;
  }
  if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
    *error = reason(errno);
    return false;
  }
  committed_ = true;
  return true;
}

std::string ReplacingFile::failure() const {
  const int e = static_cast<const FdStream&>(*stream_).error();
  return reason(e ? e : EIO);
}

std::string unreadable_reason(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return reason(errno);
  if (S_ISDIR(st.st_mode)) return reason(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return reason(errno);
  ::close(fd);
  return "cannot be read";
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace disklore
