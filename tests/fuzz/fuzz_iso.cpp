// Feeds arbitrary bytes to the ISO 9660 reader as a CD-ROM image: whatever
// its descriptors and directory records hold, reading its label, walking
// its directories, its free space and its files must stay inside the image
// and end. The image source reads any file whose descriptors say ISO 9660
// as one; the seeds are genisoimage images.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/drives/disk_source.h"

namespace {

// Walks a directory and the ones below it, a bounded number of entries.
void walk(disklore::DiskSource& disk, const std::string& dir, int* budget) {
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
  (void)search->reach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int fd = memfd_create("image", 0);
  if (fd < 0 || ftruncate(fd, 0) != 0) return 0;
  if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
  auto disk = disklore::make_image_source("/proc/self/fd/" + std::to_string(fd));
  (void)disk->is_disk();
  (void)disk->label();
  (void)disk->free_space();
  int budget = 2000;
  walk(*disk, "\\", &budget);
  (void)disk->create_label("FUZZ LABEL ", disklore::DateTime{});
  return 0;
}
