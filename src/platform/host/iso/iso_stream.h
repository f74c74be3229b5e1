#pragma once
// A file on an ISO 9660 image read as raw bytes: its extents, each held to
// what the image holds, and its length, the smaller of its recorded size
// and what those extents hold.

#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/host/iso/iso_image.h"

namespace disklore::iso {

class FileStream : public Stream {
 public:
  FileStream(std::shared_ptr<const Image> image, const std::vector<Extent>& data);

  size_t read(void* buffer, size_t n) override;
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return false; }
  bool close() override;

 private:
  std::shared_ptr<const Image> image_;
  std::vector<Extent> pieces_;
  size_t piece_ = 0;     // the piece being read
  uint64_t within_ = 0;  // how far into it
};

}  // namespace disklore::iso
