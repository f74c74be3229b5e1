#pragma once
// The disk source of a FAT image or device.

#include <memory>
#include <string>

#include "platform/host/media/disk_source.h"

namespace disklore {

// A FAT12/16/32 image, a hard-disk image (its first FAT partition) or a
// block device at `path`, opened anew at every call that begins a search or
// reads the label, so that a diskette changed between two prompts is seen.
std::unique_ptr<DiskSource> make_fat_source(const std::string& path);

}  // namespace disklore
