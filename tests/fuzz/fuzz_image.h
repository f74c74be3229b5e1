#pragma once
// What the disk-image fuzz targets share: the bytes as an image file, and a
// bounded walk over every directory and file the image's source gives.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/host/disks/disk_source.h"

namespace fuzz {

// The bytes as the contents of one in-memory file; its path, or "" when the
// file could not be written.
inline std::string image_of(const uint8_t* data, size_t size) {
  static int fd = memfd_create("image", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0) return "";
  if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return "";
  return "/proc/self/fd/" + std::to_string(fd);
}

// Walks a directory and the ones below it, a bounded number of entries,
// reading a bounded part of each file.
inline void walk(disklore::DiskSource& disk, const std::string& dir, int* budget) {
  auto search = disk.list(dir);
  disklore::DirEntry e;
  while (search && search->next(e)) {
    if (--*budget <= 0) return;
    if (e.name == "." || e.name == "..") continue;
    if (e.attr & disklore::attr::kDirectory) {
      walk(disk, dir + e.name + "\\", budget);
    } else if (auto file = disk.open_read(dir + e.name)) {
      char buf[4096];
      for (int i = 0; i < 64 && file->read(buf, sizeof buf) == sizeof buf; ++i) {
      }
    }
  }
  if (search) (void)search->reach();
}

}  // namespace fuzz
