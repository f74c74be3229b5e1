#include "platform/host/drives/host_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    console_.write_device(std::string_view(static_cast<const char*>(buffer), n));
    return n;
  }
  size_t write_outside(const void* buffer, size_t n) override {
    console_.show(std::string_view(static_cast<const char*>(buffer), n));
    return n;
  }
  bool flush() override { return true; }
  bool close() override { return true; }

 private:
  Console& console_;
};

class BreakChecked : public Stream {
 public:
  BreakChecked(std::unique_ptr<Stream> raw, Console& console)
      : raw_(std::move(raw)), console_(console) {}
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    console_.check_break();
    return raw_->write(buffer, n);
  }
  bool flush() override { return raw_->flush(); }
  bool close() override { return raw_->close(); }

 private:
  std::unique_ptr<Stream> raw_;
  Console& console_;
};

class TextWriter : public Stream {
 public:
  explicit TextWriter(std::unique_ptr<Stream> raw) : raw_(std::move(raw)) {}
  ~TextWriter() override { close(); }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buffer, size_t n) override {
    const char* p = static_cast<const char*>(buffer);
    // The expanded bytes go out in one write, through a buffer kept from
    // one write to the next: a listing makes many small writes.
    out_.clear();
    for (size_t i = 0; i < n;) {
      const void* lf = std::memchr(p + i, '\n', n - i);
      size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) : n;
      out_.append(p + i, end - i);
      if (!lf) break;
      out_.append("\r\n", 2);
      i = end + 1;
    }
    // All or nothing as the caller sees it: a short write of the expanded
    // bytes cannot be mapped back to a count of its own bytes.
    return raw_->write(out_.data(), out_.size()) == out_.size() ? n : 0;
  }
  bool flush() override { return raw_->flush(); }
  bool close() override { return raw_->close(); }

 private:
  std::unique_ptr<Stream> raw_;
  std::string out_;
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

// Removes `path` when it is a symbolic link.
bool remove_link(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(path.c_str()) == 0;
}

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
  bool cut = mode == OpenMode::kWriteBinary || mode == OpenMode::kWriteText;
  // A file written from its start is never written through a link: the
  // link, whatever it leads to, gives way to a new file of that name.
  if (cut) flags |= O_NOFOLLOW;
  int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0 && cut && errno == ELOOP && remove_link(path))
    fd = ::open(path.c_str(), flags | O_EXCL, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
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

std::unique_ptr<Stream> create_host_file(const std::string& path, bool* taken) {
  *taken = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *taken = errno == EEXIST;
    return nullptr;
  }
  FILE* f = fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(path.c_str());  // made just now, by this call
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

std::unique_ptr<Stream> break_checked(std::unique_ptr<Stream> raw, Console& console) {
  if (!raw) return nullptr;
  return std::make_unique<BreakChecked>(std::move(raw), console);
}

std::unique_ptr<Stream> console_stream(Console& console) {
  return std::make_unique<ConsoleStream>(console);
}

}  // namespace disklore
