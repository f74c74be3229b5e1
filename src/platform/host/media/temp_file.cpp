#include "platform/host/media/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace disklore::media {

namespace {

std::string temp_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

}  // namespace

int open_unnamed_temp_file(TempFileWay way) {
  const std::string dir = temp_folder();
  if (way == TempFileWay::kBest) {
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
  }
  std::string path = dir + "/disklore-XXXXXX";
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  if (::unlink(path.c_str()) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace disklore::media
