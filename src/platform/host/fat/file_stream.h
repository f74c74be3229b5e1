#pragma once
// A catalogued file on a FAT volume read as raw bytes: its cluster chain,
// followed once when the file is opened, and its length, the smaller of the
// size in its directory entry and what the chain holds. The volume is
// shared with the source that keeps it open for the disk in the drive.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/host/fat/volume.h"

namespace disklore::fat {

class FileStream : public Stream {
 public:
  FileStream(std::shared_ptr<Volume> v, uint32_t first_cluster, uint32_t size);

  size_t read(void* buffer, size_t n) override;
  size_t write(const void*, size_t) override { return 0; }
  bool flush() override { return false; }
  bool close() override;

  uint64_t length() const { return length_; }

 private:
  std::shared_ptr<Volume> volume_;
  std::vector<uint32_t> clusters_;
  uint64_t length_ = 0;
  uint64_t pos_ = 0;
};

}  // namespace disklore::fat
