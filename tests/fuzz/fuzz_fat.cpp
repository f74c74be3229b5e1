// Feeds arbitrary bytes to the FAT reader as a disk image: whatever the
// image holds, reading its label, walking its directories, its free space
// and its files, and writing a label must stay inside the image and end.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/drives/disk_source.h"

namespace {

// Walks a directory and the ones below it, a bounded number of them.
void walk(disklore::DiskSource& disk, const std::string& dir, int* budget) {
  auto search = disk.list(dir);
  disklore::DirEntry e;
  while (search && search->next(e)) {
    if (--*budget <= 0) return;
    if (e.name == "." || e.name == "..") continue;
    if (e.attr & disklore::attr::kDirectory) {
      walk(disk, dir + e.name + "\\", budget);
    } else if (auto file = disk.open_read(dir + e.name)) {
      char buf[512];
      while (file->read(buf, sizeof buf) == sizeof buf) {
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("image", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  auto disk = disklore::make_fat_source("/proc/self/fd/" + std::to_string(fd));
  (void)disk->label();
  (void)disk->free_space();
  int budget = 2000;
  walk(*disk, "\\", &budget);
  // Label writes stay inside the image too, whatever its root holds.
  const disklore::DateTime now{2024, 5, 6, 7, 8, 10};
  if (auto old = disk->label())
    (void)disk->rename_label(*old, "FUZZ LABEL ", now);
  else
    (void)disk->create_label("FUZZ LABEL ", now);
  (void)disk->label();
  return 0;
}
