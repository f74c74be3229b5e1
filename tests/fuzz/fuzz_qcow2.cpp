// Feeds arbitrary bytes to the qcow2 reader as a container file: whatever
// they hold, opening it and reading the disk it gives must stay inside the
// bytes and end, however large a disk they claim.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/media/qcow2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace disklore::media;
  auto file = make_memory_medium(std::string(reinterpret_cast<const char*>(data), size));
  (void)is_qcow2(*file);
  std::string why;
  auto disk = open_qcow2(std::move(file), &why);
  if (!disk) return 0;
  // The first 4 MB in pieces that straddle grains and clusters, then a
  // few reads spread over the rest of the claimed disk.
  const uint64_t length = disk->length();
  std::vector<char> buf(4000);
  for (uint64_t at = 0; at < std::min<uint64_t>(length, 4u << 20); at += buf.size())
    (void)disk->read(at, buf.data(),
                     static_cast<size_t>(std::min<uint64_t>(buf.size(), length - at)));
  for (uint64_t i = 1; i <= 64; ++i) {
    const uint64_t at = length / 65 * i;
    (void)disk->read(at, buf.data(),
                     static_cast<size_t>(std::min<uint64_t>(buf.size(), length - at)));
  }
  (void)disk->read(length, buf.data(), 1);
  return 0;
}
