#pragma once
// Where a decompressor puts the image it produces: in memory while it is
// small, in an unnamed scratch file (see temp_file.h) once it outgrows
// `memory_max`, so that a large image never fills memory; the scratch file
// never grows so far that its file system keeps less than `min_free`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/media/medium.h"

namespace disklore::media {

class SpillBuffer {
 public:
  SpillBuffer(uint64_t memory_max, uint64_t min_free);
  ~SpillBuffer();
  SpillBuffer(const SpillBuffer&) = delete;
  SpillBuffer& operator=(const SpillBuffer&) = delete;

  // Adds `n` bytes at the end; false when they do not fit (no scratch file
  // could be made, or its file system is full or would keep too little).
  [[nodiscard]] bool append(const uint8_t* p, size_t n);
  // Makes room in memory at once for the `n` bytes the producer expects
  // (held to the memory allowed), so that the image is not copied again
  // and again as it grows. Only a hint: more or fewer bytes may come.
  void expect(uint64_t n);

  uint64_t size() const { return size_; }
  // Whether the bytes went to a scratch file.
  bool spilled() const { return fd_ >= 0; }

  // The bytes so far as a read-only medium; the buffer is empty after.
  std::unique_ptr<Medium> take();

 private:
  bool spill();
  bool room_for(uint64_t file_size);

  uint64_t memory_max_;
  uint64_t min_free_;
  std::string memory_;
  int fd_ = -1;
  uint64_t size_ = 0;
  bool checked_ = false;     // whether the scratch file's room was looked at
  uint64_t checked_at_ = 0;  // the file's size then
};

}  // namespace disklore::media
