// The medium in an image file or device of the drive map, whatever it
// holds, decided anew at every call: an ISO 9660 image (known by its
// volume descriptors, whatever its name) is read as a CD-ROM, anything
// else as a FAT disk. So a swap list may mix diskette and CD images.

#include "platform/host/drives/image_source.h"

#include "platform/host/fat/fat_source.h"
#include "platform/host/iso/iso_source.h"

namespace disklore {

namespace {

class ImageSource : public ForwardingSource {
 public:
  ImageSource(const std::shared_ptr<media::DiskOpener>& disk, int partition)
      : disk_(disk), iso_(disk), fat_(make_fat_source(disk, partition)) {}

  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  bool is_disk() override { return iso_.holds_iso() || fat_->is_disk(); }
  std::string describe() const override { return fat_->describe(); }
  std::string why_no_disk() override {
    (void)is_disk();  // the opener says why only once it has looked
    return disk_->why();
  }
  void release() override {
    iso_.release();
    fat_->release();
  }

 protected:
  DiskSource& medium() override {
    return iso_.holds_iso() ? static_cast<DiskSource&>(iso_) : *fat_;
  }

 private:
  std::shared_ptr<media::DiskOpener> disk_;
  iso::IsoSource iso_;
  std::unique_ptr<DiskSource> fat_;
};

}  // namespace

std::unique_ptr<DiskSource> make_image_source(const std::string& path) {
  return make_image_source(std::make_shared<media::DiskOpener>(path), 0);
}

std::unique_ptr<DiskSource> make_image_source(const std::shared_ptr<media::DiskOpener>& disk,
                                              int partition) {
  return std::make_unique<ImageSource>(disk, partition);
}

}  // namespace disklore
