#pragma once
// A medium: the bytes of a disk as a file system reads them, by offset. An
// image file or a block device is one; a container (a compressed or
// virtual disk, a sector-by-sector diskette archive, a partition of a hard
// disk) turns another medium into one, so containers stack (a gzipped
// ImageDisk file, a zipped VHD).
//
// Every reader below a file system reads through this interface alone, and
// never past `length()`; a container that is damaged or lies answers the
// reads it cannot honour with false, which a file system takes as an
// unreadable sector, exactly as for a bad sector of a real diskette.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace disklore::media {

class Medium {
 public:
  virtual ~Medium() = default;

  // The medium's length in bytes.
  virtual uint64_t length() const = 0;

  // Reads `n` bytes at `offset`; false when any of them lies past the end
  // or cannot be read (a sector the image lacks, a damaged block).
  [[nodiscard]] virtual bool read(uint64_t offset, void* buffer, size_t n) = 0;

  // Writes `n` bytes at `offset`, for a volume label; false for every
  // medium but a raw image or device opened for writing: nothing is ever
  // written into a container.
  [[nodiscard]] virtual bool write(uint64_t offset, const void* buffer, size_t n);

  // Pushes written bytes onto the device; false when that fails.
  [[nodiscard]] virtual bool sync();

  // Whether a read far ahead costs unpacking everything before it (a
  // compressed stream unpacked as it is read): a look at the medium's last
  // bytes is then no cheap look.
  virtual bool unpacks_as_read() const { return false; }
};

// A piece of another medium (a partition): `bytes` bytes from `offset`,
// held to the end of `whole`. Writes go through to `whole`.
std::unique_ptr<Medium> make_slice(std::shared_ptr<Medium> whole, uint64_t offset, uint64_t bytes);

// A medium held in memory (a decompressed image).
std::unique_ptr<Medium> make_memory_medium(std::string bytes);

}  // namespace disklore::media
