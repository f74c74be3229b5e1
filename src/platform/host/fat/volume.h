#pragma once
// One opening of a FAT image or device: the file descriptor, where the
// volume lies in it (the whole image, or its first FAT partition), the
// layout from its boot sector, and the FAT as far as it has been read.
//
// Every read stays inside the volume. Cluster chains are followed through
// the FAT with a visited set: a free, reserved, bad or out-of-range value,
// an end mark, or a cluster met before ends the chain, so a looping or
// cross-linked FAT can never make a walk go round.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/host/fat/boot_sector.h"

namespace disklore::fat {

enum class Access { kRead, kWrite };

// Why an opening failed.
enum class OpenError { kNone, kCannotOpen, kNotFat };

class Volume {
 public:
  // Opens `path` (read-only, or read-write for a label write) and finds the
  // volume in it; none when it cannot be opened or holds no valid FAT
  // volume. `error`, when given, tells which.
  static std::unique_ptr<Volume> open(const std::string& path, Access access,
                                      OpenError* error = nullptr);
  ~Volume();
  Volume(const Volume&) = delete;
  Volume& operator=(const Volume&) = delete;

  const Geometry& geometry() const { return g_; }

  // Reads or writes `n` bytes at `offset` from the start of the volume;
  // false when any of them lies outside it or the system call fails.
  [[nodiscard]] bool read(uint64_t offset, void* buffer, size_t n);
  [[nodiscard]] bool write(uint64_t offset, const void* buffer, size_t n);
  [[nodiscard]] bool sync();

  // The FAT entry of cluster `c` (0 when it cannot be read, which ends
  // any chain through it).
  uint32_t fat_entry(uint32_t c);

  // The clusters of the chain that begins at `first`, at most `limit` of
  // them; empty when `first` is no data cluster. *whole, when asked, tells
  // whether the chain ended at an end mark (or reached the limit) rather
  // than at a free, bad or out-of-range entry or a loop.
  std::vector<uint32_t> chain(uint32_t first, uint64_t limit, bool* whole = nullptr);

  // The number of free clusters (FAT entry 0) among 2 .. clusters + 1.
  uint32_t count_free();

 private:
  Volume(int fd, uint64_t base, uint64_t bytes, const Geometry& g)
      : fd_(fd), base_(base), bytes_(bytes), g_(g) {}

  const uint8_t* fat_block(uint64_t index);

  int fd_;
  uint64_t base_;   // where the volume begins in the image
  uint64_t bytes_;  // its length
  Geometry g_;
  std::unordered_map<uint64_t, std::vector<uint8_t>> fat_blocks_;
};

}  // namespace disklore::fat
