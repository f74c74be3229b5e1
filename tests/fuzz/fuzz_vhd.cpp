// Feeds arbitrary bytes to the VHD reader as an image file: whatever its
// footers, dynamic header and block table say, opening it and reading the
// disk must stay inside the bytes, end, and hold no more memory than the
// bytes are. The bytes are tried as they come and again with the
// checksums of their footers and dynamic header made right, so that
// changes to the fields behind the checksums reach the reader too.

#include <cstring>
#include <string>

#include "fuzz_medium.h"
#include "platform/host/media/vhd.h"

namespace {

uint64_t be(const std::string& s, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
  return v;
}

// Makes right the checksum at `checksum_at` of the `n` bytes at `at`.
void seal(std::string& s, uint64_t at, size_t n, size_t checksum_at) {
  if (at > s.size() || n > s.size() - at) return;
  std::memset(&s[at + checksum_at], 0, 4);
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += static_cast<uint8_t>(s[at + i]);
  sum = ~sum;
  for (int i = 0; i < 4; ++i) s[at + checksum_at + i] = static_cast<char>(sum >> (24 - 8 * i));
}

void try_open(std::string bytes) {
  auto file = disklore::media::make_memory_medium(std::move(bytes));
  (void)disklore::media::is_vhd(*file);
  std::string why;
  if (auto disk = disklore::media::open_vhd(std::move(file), &why))
    fuzz::read_disk(*disk, 256 << 10, 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  try_open(bytes);
  if (size < 512) return 0;
  for (uint64_t footer : {uint64_t{0}, uint64_t{size - 512}}) {
    seal(bytes, footer, 512, 0x40);
    seal(bytes, be(bytes, footer + 0x10, 8), 1024, 0x24);
  }
  try_open(std::move(bytes));
  return 0;
}
