#pragma once
// The disk source of an image file or device of the drive map, whatever it
// holds.

#include <memory>
#include <string>

#include "platform/host/media/disk_source.h"

namespace disklore {

// A FAT image or an ISO 9660 image, whichever the file holds at each call.
std::unique_ptr<DiskSource> make_image_source(const std::string& path);

}  // namespace disklore
