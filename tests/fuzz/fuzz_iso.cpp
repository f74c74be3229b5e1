// Feeds arbitrary bytes to the ISO 9660 reader as a CD-ROM image: whatever
// its descriptors and directory records hold, reading its label, walking
// its directories, its free space and its files must stay inside the image
// and end. The image source reads any file whose descriptors say ISO 9660
// as one; the seeds are genisoimage images.

#include "fuzz_image.h"
#include "platform/host/drives/image_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image = fuzz::image_of(data, size);
  if (image.empty()) return 0;
  auto disk = disklore::make_image_source(image);
  (void)disk->is_disk();
  (void)disk->label();
  (void)disk->free_space();
  int budget = 2000;
  fuzz::walk(*disk, "\\", &budget);
  (void)disk->create_label("FUZZ LABEL ", disklore::DateTime{});
  return 0;
}
