#include "platform/drives/path_source.h"

#include <sys/stat.h>

namespace disklore {

PathSource::PathSource(std::string path, std::optional<std::string> label, ImageOpener open_image)
    : path_(std::move(path)),
      folder_(path_, std::move(label)),
      open_image_(std::move(open_image)) {}

DiskSource& PathSource::medium() {
  struct stat st;
  // A missing path goes to the folder side, which answers as an empty drive.
  if (stat(path_.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || !open_image_) return folder_;
  if (!image_) image_ = open_image_(path_);
  if (!image_) return folder_;
  return *image_;
}

bool PathSource::is_disk() {
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) return false;
  return medium().is_disk();
}

std::string PathSource::describe() const {
  // A missing image or device is no disk in the drive: the title must not
  // name one.
  struct stat st;
  if (stat(path_.c_str(), &st) != 0) return "empty";
  size_t slash = path_.find_last_of('/');
  return slash == std::string::npos || slash + 1 == path_.size() ? path_ : path_.substr(slash + 1);
}

}  // namespace disklore
