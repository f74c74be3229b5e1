#pragma once
// Taking the containers off a disk: a file is looked at by its content,
// never by its name, and while it is one of the containers this program
// reads (compressed files, virtual disks, diskette archives, CD images
// of raw sectors and their sheets) the disk
// inside it is taken out and looked at again, so that containers stack (a
// gzipped ImageDisk file, a zipped VHD). What is left is the disk itself:
// a raw image, a hard disk, a CD-ROM image.

#include <memory>
#include <string>

#include "platform/host/media/beside.h"
#include "platform/host/media/medium.h"
#include "platform/host/media/sevenz.h"

namespace disklore::media {

struct Unpacked {
  std::shared_ptr<Medium> disk;  // none when a container could not be read
  int containers = 0;            // how many were taken off
  std::string why;               // why not, in plain words
};

// What the containers that need more than the program itself are read
// with: the archive helper's library for a 7z file (none: a 7z file is no
// disk, with the reason).
struct UnpackHelp {
  std::shared_ptr<ArchiveLibrary> library;
};

// The disk in `file`, through at most four containers. `at`, when given,
// is where `file` lies: a sheet there (a CUE sheet, a CloneCD descriptor)
// opens the files it names beside it, and nowhere else; a sheet inside an
// archive (a ZIP or 7z of a CUE sheet and its BINs), among the archive's
// members beside it.
Unpacked unpack(std::unique_ptr<Medium> file, const Beside* at = nullptr,
                const UnpackHelp& help = {});

// The disk in `file` as far as it is reached without unpacking anything:
// the file itself, or the disk inside virtual disks (VHD, VDI, VMDK,
// qcow2), which read only their headers and tables until a block is asked
// for. None when a container on the way must be unpacked to be read (a
// gzip file, a ZIP, a diskette archive) or cannot be read. The drive map's
// set-up counts partitions on this, so that nothing is unpacked before a
// disk is first read.
std::unique_ptr<Medium> disk_unpacking_nothing(std::unique_ptr<Medium> file,
                                               const Beside* at = nullptr);

}  // namespace disklore::media
