#pragma once
// A scratch folder for folder-drive and file tests, with the local time
// zone set to UTC so that packed dates are known; removed afterwards.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace disklore::test {

class ScratchFolder {
 public:
  ScratchFolder() {
    char tmpl[] = "/tmp/disklore-folder-XXXXXX";
    path_ = mkdtemp(tmpl);
    chmod(path_.c_str(), 0755);  // so that a test may look at it as another user
    const char* tz = std::getenv("TZ");
    old_tz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~ScratchFolder() {
    std::error_code ec;
    // Put back any permission a test took away, so that removal works.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
      if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0755);
    chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
    if (old_tz_)
      setenv("TZ", old_tz_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  const std::string& path() const { return path_; }
  std::string at(const std::string& rel) const { return path_ + "/" + rel; }

  void file(const std::string& rel, const std::string& content = "") const {
    std::ofstream(at(rel), std::ios::binary) << content;
  }
  void dir(const std::string& rel) const { mkdir(at(rel).c_str(), 0755); }
  // Sets the modification time to a moment given in UTC.
  void mtime(const std::string& rel, int year, int month, int day, int h = 0, int m = 0,
             int s = 0) const {
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = timegm(&tm);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    utimensat(AT_FDCWD, at(rel).c_str(), times, AT_SYMLINK_NOFOLLOW);
  }

 private:
  std::string path_;
  std::optional<std::string> old_tz_;
};

}  // namespace disklore::test
