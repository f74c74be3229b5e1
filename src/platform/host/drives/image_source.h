#pragma once
// The disk source of an image file or device of the drive map, whatever it
// holds.

#include <memory>
#include <string>

#include "platform/host/disks/disk_source.h"
#include "platform/host/media/disk_opener.h"

namespace disklore {

// A FAT image or an ISO 9660 image, whichever the file holds at each call.
std::unique_ptr<DiskSource> make_image_source(const std::string& path);

// The same for the disk `disk` opens; `partition` as for make_fat_source.
std::unique_ptr<DiskSource> make_image_source(const std::shared_ptr<media::DiskOpener>& disk,
                                              int partition);

}  // namespace disklore
