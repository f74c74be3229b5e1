// Feeds arbitrary bytes to the FAT reader as a disk image: whatever the
// image holds, reading its label, walking its directories, its free space
// and its files, and writing a label must stay inside the image and end.

#include "fuzz_image.h"
#include "platform/host/fat/fat_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image = fuzz::image_of(data, size);
  if (image.empty()) return 0;
  auto disk = disklore::make_fat_source(image);
  (void)disk->label();
  (void)disk->free_space();
  int budget = 2000;
  fuzz::walk(*disk, "\\", &budget);
  // Label writes stay inside the image too, whatever its root holds.
  const disklore::DateTime now{2024, 5, 6, 7, 8, 10};
  if (auto old = disk->label())
    (void)disk->rename_label(*old, "FUZZ LABEL ", now);
  else
    (void)disk->create_label("FUZZ LABEL ", now);
  (void)disk->label();
  return 0;
}
