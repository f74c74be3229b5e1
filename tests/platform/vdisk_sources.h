#pragma once
// Helpers for the virtual-disk tests: fixture files as bytes, patched in
// memory, and a whole-disk comparison of a decoded medium with the raw image
// it stands for.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host/media/medium.h"

namespace disklore::vdisksrc {

// The bytes of fixture `name` (read once, then kept).
const std::string& fixture_bytes(std::string_view name);

// Fixture `name` opened as a file medium.
std::unique_ptr<media::Medium> fixture_medium(std::string_view name);

// Little- and big-endian numbers written into patched bytes.
void put_le(std::string& bytes, uint64_t offset, uint64_t value, int width);
void put_be(std::string& bytes, uint64_t offset, uint64_t value, int width);
uint64_t get_le(const std::string& bytes, uint64_t offset, int width);
uint64_t get_be(const std::string& bytes, uint64_t offset, int width);

// How a medium read in pieces of `piece` bytes compares with `raw`: the
// pieces that read and match, that could not be read, and that read but
// differ (made-up bytes, which no damage may cause).
struct Comparison {
  uint64_t same = 0;
  uint64_t unreadable = 0;
  uint64_t different = 0;
  bool operator==(const Comparison&) const = default;
};
Comparison compare(media::Medium& m, std::string_view raw, size_t piece);

// Whether the `n` bytes at `offset` read and are all `fill`.
bool reads_as(media::Medium& m, uint64_t offset, size_t n, uint8_t fill);

}  // namespace disklore::vdisksrc
