#include "platform/host/drives/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/host/drives/pending_name.h"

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

namespace {

// The folder that holds `path`.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The name an unnamed file is reached by until it is linked in.
std::string fd_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A name beside `path` that nothing holds yet, made by `make`, which gives
// 0 or an errno value for each name tried.
template <typename Make>
int beside(const std::string& path, std::string* name, Make make) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    unsigned char r[6];
    if (getrandom(r, sizeof r, 0) != sizeof r) return errno;
    *name = path + ".";
    for (unsigned char c : r) *name += kChars[c % (sizeof kChars - 1)];
    const int e = make(*name);
    if (e != EEXIST) return e;
  }
  return EEXIST;
}

// A file in the folder of `path` with no name at all; -1 when the file
// system (or a missing /proc) does not allow one to be linked in later.
int unnamed_file(const std::string& path, mode_t mode) {
  const int fd = ::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (access(fd_path(fd).c_str(), F_OK) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when `path` leads (links followed) to something written straight:
// a device, a FIFO, a socket or the standard output itself.
bool written_straight(const std::string& path, bool* is_stdout) {
  struct stat st, out;
  if (stat(path.c_str(), &st) != 0) return false;
  *is_stdout = fstat(1, &out) == 0 && st.st_dev == out.st_dev && st.st_ino == out.st_ino;
  return *is_stdout || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
}

}  // namespace

ReplacingFile::ReplacingFile(Kind kind, std::string path, std::string temp, int fd, bool owned)
    : kind_(kind),
      path_(std::move(path)),
      temp_(std::move(temp)),
      fd_(fd),
      stream_(std::make_unique<FdStream>(fd, owned)) {}

std::unique_ptr<ReplacingFile> ReplacingFile::create(const std::string& path, std::string* error) {
  bool is_stdout = false;
  if (written_straight(path, &is_stdout)) {
    const int fd = is_stdout ? 1 : ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      *error = reason(errno);
      return nullptr;
    }
    return std::unique_ptr<ReplacingFile>(
        new ReplacingFile(Kind::kStraight, path, std::string(), fd, !is_stdout));
  }
  // The file takes the mode of the one it replaces, else that of a new one.
  struct stat st;
  const bool there = stat(path.c_str(), &st) == 0;
  if (there && S_ISDIR(st.st_mode)) {
    *error = reason(EISDIR);
    return nullptr;
  }
  const mode_t mode = there ? (st.st_mode & 07777) : new_file_mode();
  if (const int fd = unnamed_file(path, mode); fd >= 0) {
    fchmod(fd, mode);
    return std::unique_ptr<ReplacingFile>(
        new ReplacingFile(Kind::kUnnamed, path, std::string(), fd, false));
  }
  // The temporary name is known to the signal handlers from the moment it
  // exists until it is put in place or removed.
  const SignalsHeld held;
  std::string temp = path + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = reason(errno);
    return nullptr;
  }
  fchmod(fd, mode);
  std::unique_ptr<ReplacingFile> file(new ReplacingFile(Kind::kTemp, path, temp, fd, true));
  register_pending_name(file->temp_.c_str());
  return file;
}

ReplacingFile::~ReplacingFile() {
  stream_->close();
  // A file with no name simply goes with its descriptor.
  if (kind_ == Kind::kUnnamed && fd_ >= 0) ::close(fd_);
  if (kind_ == Kind::kTemp && !committed_) {
    const SignalsHeld held;
    ::unlink(temp_.c_str());
    forget_pending_name();
  }
}

bool ReplacingFile::commit(std::string* error) {
  auto& s = static_cast<FdStream&>(*stream_);
  if (!s.flush() || !s.close()) {
    *error = reason(s.error() ? s.error() : EIO);
    return false;
  }
  if (!put_in_place(error)) return false;
  committed_ = true;
  return true;
}

bool ReplacingFile::put_in_place(std::string* error) {
  if (kind_ == Kind::kStraight) return true;
  // No signal ends the program between a name's linking in and its rename:
  // a name beside the file's own never outlives it.
  const SignalsHeld held;
  if (kind_ == Kind::kUnnamed) {
    // Linked in under the name itself when nothing holds it, else under a
    // name beside it that then replaces the old file in one step.
    const std::string from = fd_path(fd_);
    auto link_as = [&](const std::string& name) {
      return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
    };
    int e = link_as(path_);
    if (e == EEXIST) e = beside(path_, &temp_, link_as);
    // Closed only now: the descriptor is the file's one way in until then.
    if (::close(std::exchange(fd_, -1)) != 0 && e == 0) {
      e = errno;
      ::unlink(temp_.empty() ? path_.c_str() : temp_.c_str());
    }
    if (e != 0) {
      *error = reason(e);
      return false;
    }
    if (temp_.empty()) return true;
  }
  const bool renamed = std::rename(temp_.c_str(), path_.c_str()) == 0;
  if (!renamed) {
    *error = reason(errno);
    ::unlink(temp_.c_str());
  }
  if (kind_ == Kind::kTemp) forget_pending_name();
  return renamed;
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
