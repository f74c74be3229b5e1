#pragma once
// Reading and writing a disk image or a block device at an offset, whole
// or not at all, and its length: what the FAT and the CD-ROM readers share.

#include <cstddef>
#include <cstdint>

namespace disklore {

// n bytes at `at`, retried after a signal; false on an error or at the end.
bool pread_all(int fd, uint8_t* p, size_t n, uint64_t at);
bool pwrite_all(int fd, const uint8_t* p, size_t n, uint64_t at);

// The length of an image file or of a block device; 0 for anything else
// (no directories, pipes or character devices).
uint64_t image_length(int fd);

}  // namespace disklore
