#pragma once
// A disk made of equal blocks found through a map in a container file (a
// virtual disk's block table, grain tables, L2 tables): a read is split at
// the blocks' edges and each piece is asked of the container.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/host/media/medium.h"

namespace disklore::media {

class BlockedMedium : public Medium {
 public:
  uint64_t length() const final { return length_; }
  [[nodiscard]] bool read(uint64_t offset, void* buffer, size_t n) final;

 protected:
  BlockedMedium(std::unique_ptr<Medium> file, uint64_t length, uint64_t block_bytes);

  // Reads `n` bytes from `within` of disk block `block` into `out`; the
  // piece never crosses the block's end.
  [[nodiscard]] virtual bool read_piece(uint64_t block, uint64_t within, uint8_t* out,
                                        size_t n) = 0;

  // Reads `n` bytes at `at` of the file into `out` now, or later with the
  // pieces next to it: pieces that lie one after the other both in the
  // file and in the buffer are read at once, before the read returns.
  [[nodiscard]] bool read_joined(uint64_t at, uint8_t* out, size_t n);

  Medium& file() const { return *file_; }
  uint64_t block_bytes() const { return block_bytes_; }

 private:
  // The file's bytes still to be read: `n` at `at` into `out`.
  struct Run {
    uint64_t at = 0;
    uint8_t* out = nullptr;
    size_t n = 0;
  };

  bool flush();

  std::unique_ptr<Medium> file_;
  uint64_t length_;
  uint64_t block_bytes_;
  Run run_;
};

}  // namespace disklore::media
