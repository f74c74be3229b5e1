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

class PathSource : public DiskSource {
 public:
  PathSource(std::string path, std::optional<std::string> label, ImageOpener open_image);

  std::optional<std::string> label() override { return medium().label(); }
  std::unique_ptr<DirSearch> list(std::string_view dir) override { return medium().list(dir); }
  bool create_label(std::string_view name11, const DateTime& now) override {
    return medium().create_label(name11, now);
  }
  bool rename_label(std::string_view old11, std::string_view new11, const DateTime& now) override {
    return medium().rename_label(old11, new11, now);
  }
  std::optional<FreeSpace> free_space() override { return medium().free_space(); }
  std::unique_ptr<Stream> open_read(std::string_view path) override {
    return medium().open_read(path);
  }
  std::optional<std::string> host_path(std::string_view path) override {
    return medium().host_path(path);
  }
  // The file name of the image (or of the folder); "empty" while there is
  // nothing at the path.
  std::string describe() const override;
  bool is_disk() override;

 private:
  DiskSource& medium();

  std::string path_;
  FolderSource folder_;
  ImageOpener open_image_;
  std::unique_ptr<DiskSource> image_;
};

}  // namespace disklore
