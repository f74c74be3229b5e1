#pragma once
// Taking the containers off a disk: a file is looked at by its content,
// never by its name, and while it is one of the containers this program
// reads (compressed files, virtual disks, diskette archives) the disk
// inside it is taken out and looked at again, so that containers stack (a
// gzipped ImageDisk file, a zipped VHD). What is left is the disk itself:
// a raw image, a hard disk, a CD-ROM image.

#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

struct Unpacked {
  std::shared_ptr<Medium> disk;  // none when a container could not be read
  int containers = 0;            // how many were taken off
  std::string why;               // why not, in plain words
};

// The disk in `file`, through at most four containers.
Unpacked unpack(std::unique_ptr<Medium> file);

// Whether the disk in `file` may be a hard disk with partitions, from a
// look at its outside alone: a diskette archive (ImageDisk, Teledisk,
// CopyQM) holds a diskette, and so does a gzip file whose stated length is
// a diskette's, so neither is unpacked just to count its partitions.
bool may_hold_partitions(Medium& file);

}  // namespace disklore::media
