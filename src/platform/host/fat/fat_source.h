#pragma once
// The disk source of a FAT image or device.

#include <memory>
#include <string>

#include "platform/host/disks/disk_source.h"
#include "platform/host/media/disk_opener.h"

namespace disklore {

// A FAT12/16/32 image, a hard-disk image (its first FAT partition) or a
// block device at `path`, looked at by every call that begins a search or
// reads the label, so that a diskette changed between two prompts is seen:
// the volume is opened once while an image file's status stays the same
// (and at every call on a device, which is opened anew each time).
std::unique_ptr<DiskSource> make_fat_source(const std::string& path);

// The FAT volume on the disk `disk` opens: with `partition` 0 the disk
// itself, or its first FAT partition; with 1, 2, ... that FAT partition
// (its description then ends ":1", ":2", ...).
std::unique_ptr<DiskSource> make_fat_source(std::shared_ptr<media::DiskOpener> disk, int partition);

// How many FAT partitions the disk at `path` holds, counted without
// unpacking anything (media::disk_unpacking_nothing): 0 for a diskette, a
// disk that is itself one volume, and a disk in a container that would
// have to be unpacked.
int count_fat_partitions(const std::string& path);

}  // namespace disklore
