#pragma once
// The medium behind one path of the drive map, decided anew at every call:
// a directory is a folder drive (unless its files are all the stream files
// of one flux dump: that is a diskette), anything else (an image file, a block
// device) is opened as a FAT disk. So a medium mounted after start-up, or
// an image that appears later, is seen when the drive is next used; until
// then the drive is empty.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/host/disks/disk_source.h"
#include "platform/host/drives/auto_labels.h"
#include "platform/host/drives/folder_source.h"

namespace disklore {

using ImageOpener = std::function<std::unique_ptr<DiskSource>(const std::string& path)>;

// Which label the medium answers with.
enum class LabelRule : uint8_t {
  kOwn,    // the disk's own; a folder's is the given one, else its name's
  kFixed,  // the given one, whatever the medium holds (the drive map's
           // "label=file"): it cannot be written
  kAuto,   // the disk's own where it tells the disk apart, else the one
           // made from the file name (the drive map's "label=auto",
           // auto_labels.h); the disk's own can be written
};

// The labels of a "label=auto" list, and the position of this medium in it.
struct AutoLabel {
  std::shared_ptr<AutoLabels> labels;
  size_t index = 0;
};

class PathSource : public ForwardingSource {
 public:
  // `partition`, when not 0, is the FAT partition of a hard disk at the
  // path that `open_image` opens (the drive's list then names it
  // "disk.vhd:2").
  PathSource(std::string path, std::optional<std::string> label, ImageOpener open_image,
             LabelRule rule = LabelRule::kOwn, int partition = 0);
  // A medium of a "label=auto" list.
  PathSource(std::string path, ImageOpener open_image, AutoLabel auto_label, int partition = 0);

  // The file name of the image (or of the folder); "empty" while there is
  // nothing at the path.
  std::string describe() const override;
  std::string file_name() const override;
  bool missing() const override;
  bool is_disk() override;
  // What was kept of an image goes; nothing is opened to say so.
  void release() override {
    if (image_) image_->release();
  }

  std::optional<std::string> label() override;
  bool create_label(std::string_view name11, const DateTime& now) override;
  bool rename_label(std::string_view old11, std::string_view new11, const DateTime& now) override;

 protected:
  DiskSource& medium() override;

 private:
  // Whether the folder at the path (its status `st`) is a flux dump.
  bool is_dump(const struct stat& st);

  std::string path_;
  struct stat dump_seen_ {};
  bool dump_known_ = false;
  bool is_dump_ = false;
  std::optional<std::string> fixed_label_;  // blank-filled, with LabelRule::kFixed
  FolderSource folder_;
  ImageOpener open_image_;
  std::unique_ptr<DiskSource> image_;
  int partition_;
  AutoLabel auto_;  // with LabelRule::kAuto
};

}  // namespace disklore
