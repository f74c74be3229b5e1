#pragma once
// Helpers for the FAT source tests: fixture images copied to a scratch
// folder, the independent tools run on them, bytes patched in place, and a
// whole-disk walk through the source.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/disks/disk_source.h"

namespace disklore::fattest {

std::string fixture(std::string_view name);

// A private copy of a fixture image, removed with its folder at the end.
class ImageCopy {
 public:
  explicit ImageCopy(std::string_view fixture_name);
  ~ImageCopy();
  ImageCopy(const ImageCopy&) = delete;
  ImageCopy& operator=(const ImageCopy&) = delete;
  const std::string& path() const { return path_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  std::string path_;
};

// Runs a shell command with mtools' checks off and the C locale; its
// standard output (standard error joined). `status` gets the exit status.
std::string run(const std::string& command, int* status = nullptr);

// `arg` quoted for the shell.
std::string shell_quoted(const std::string& arg);

std::vector<uint8_t> read_all(const std::string& path);
void write_at(const std::string& path, uint64_t offset, const void* bytes, size_t n);
void put_le16(const std::string& path, uint64_t offset, uint16_t v);
void put_le32(const std::string& path, uint64_t offset, uint32_t v);

// The offset of the first directory slot whose 11 name bytes are `name11`
// and whose attribute has none of the bits of `without` (default: skip
// long-name slots and labels), searched in the whole image.
uint64_t slot_offset(const std::string& image, std::string_view name11, uint8_t without = 0x08);

// The layout of a FAT12/16 volume at `base` in an image, read from its
// boot sector by the tests' own arithmetic, to place patches.
struct Layout {
  uint64_t base = 0;
  uint32_t bytes_per_sector = 0, sectors_per_cluster = 0;
  uint64_t fat_offset = 0, data_offset = 0;
  bool fat16 = false;
  uint64_t cluster_offset(uint32_t c) const {
    return data_offset + uint64_t{c - 2} * sectors_per_cluster * bytes_per_sector;
  }
};
Layout layout_of(const std::string& image, uint64_t base = 0);
// The start cluster in the slot that slot_offset finds for `name11`.
uint16_t first_cluster_of(const std::string& image, std::string_view name11);
void set_fat16_entry(const std::string& image, const Layout& l, uint32_t cluster, uint16_t value);

// The bytes this process has read so far (all read and pread calls).
uint64_t bytes_read_so_far();

// Every entry of the disk, depth first, each directory's entries in order
// before its subdirectories, "." and ".." listed but not entered.
struct Walked {
  std::string path;  // "\\GAMES\\OLD\\TETRIS.EXE"
  DirEntry entry;
};
std::vector<Walked> walk(DiskSource& src, size_t most = 200000);

}  // namespace disklore::fattest
