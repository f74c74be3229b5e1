#pragma once
// The medium behind one path of the drive map, decided anew at every call:
// a directory is a folder drive, anything else (an image file, a block
// device) is opened as a FAT disk. So a medium mounted after start-up, or
// an image that appears later, is seen when the drive is next used; until
// then the drive is empty.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/drives/disk_source.h"
#include "platform/drives/folder_source.h"

namespace disklore {

using ImageOpener = std::function<std::unique_ptr<DiskSource>(const std::string& path)>;

class PathSource : public ForwardingSource {
 public:
  PathSource(std::string path, std::optional<std::string> label, ImageOpener open_image);

  // The file name of the image (or of the folder); "empty" while there is
  // nothing at the path.
  std::string describe() const override;
  bool is_disk() override;

 protected:
  DiskSource& medium() override;

 private:
  std::string path_;
  FolderSource folder_;
  ImageOpener open_image_;
  std::unique_ptr<DiskSource> image_;
};

}  // namespace disklore
