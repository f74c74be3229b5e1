#pragma once
// The disk source for ISO 9660 images (CD-ROM images), read-only and never
// mounted, shown as a CD-ROM extension of DOS showed a disc:
//
// - the label: the first 11 characters of the primary volume descriptor's
//   volume identifier, blank-filled; none when it is all blanks;
// - names in 8.3 (iso_names.h); the recorded date and time, packed; the
//   hidden flag as the hidden attribute; directories with size 0; "." and
//   ".." in subdirectories, never in the root;
// - the long name of a file: its Joliet name (iso_long_names.h), else,
//   on a disc whose root record carries the Rock Ridge mark, its NM name
//   (UTF-8 as Linux writes them); either in code page 437;
// - free space 0, total the volume's size; label writes always refused, as
//   on a write-protected diskette.
//
// A directory search reports what it could read (DirSearch::reach): a cut
// directory (iso_directory.h), a directory entry that leads back to a
// directory on its own path (kLoop), or one nested deeper than 128 levels
// (kTooDeep). An image whose primary descriptor is unusable has a root that
// cannot be read: a cut, with nothing in it.
//
// The disk is opened through its opener at every call; while that gives
// the same disk (an unchanged file), the image's opening and where each
// directory listed so far lies are kept, so that a walk never reads the way
// down to a directory again. A changed or replaced image is read afresh.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/disks/disk_source.h"
#include "platform/host/iso/iso_directory.h"
#include "platform/host/iso/iso_image.h"
#include "platform/host/iso/iso_long_names.h"
#include "platform/host/media/disk_opener.h"

namespace disklore::iso {

class IsoSource : public DiskSource {
 public:
  explicit IsoSource(std::shared_ptr<media::DiskOpener> disk) : disk_(std::move(disk)) {}

  // Whether the disk is an ISO 9660 image now.
  bool holds_iso() { return image() != nullptr; }

  std::optional<std::string> label() override;
  std::unique_ptr<DirSearch> list(std::string_view dir) override;
  bool create_label(std::string_view, const DateTime&) override { return false; }
  bool rename_label(std::string_view, std::string_view, const DateTime&) override { return false; }
  std::optional<FreeSpace> free_space() override;
  std::unique_ptr<Stream> open_read(std::string_view path) override;
  std::optional<std::string> host_path(std::string_view) override { return std::nullopt; }
  std::string describe() const override;
  void release() override {
    seen_.reset();
    image_.reset();
    places_.clear();
    names_ = LongNames{};
    disk_->release();
  }

 private:
  // Where a directory lies, and whether it may be entered.
  struct Place {
    Extent at;
    Reach reach = Reach::kWhole;
    size_t depth = 0;
    std::string parent;  // its parent's key; empty for the root
  };
  struct Listing {
    Directory dir;
    std::vector<std::string> names;
  };

  // The long names of the image open now, read at its first listing.
  struct LongNames {
    bool read = false;
    std::shared_ptr<const JolietNames> joliet;
    bool rock_ridge = false;
  };
  const LongNames& long_names();

  const Image* image();
  const Place* place(const std::string& key, Reach& why, uint64_t& budget);
  // The place of the directory `key`, or none with the reason.
  const Place* find(const std::string& key, Reach& why);
  std::optional<Listing> listing(const std::string& key, Reach& why);
  Listing read_listing(const std::string& key, const Place& p);

  std::shared_ptr<media::DiskOpener> disk_;
  std::shared_ptr<media::Medium> seen_;  // the disk the image was read from
  std::shared_ptr<const Image> image_;
  std::unordered_map<std::string, Place> places_;  // by upper-case DOS path, "\\A\\B\\"
  LongNames names_;
};

}  // namespace disklore::iso
