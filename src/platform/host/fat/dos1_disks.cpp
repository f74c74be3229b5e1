#include "platform/host/fat/dos1_disks.h"

#include <cstring>
#include <string_view>

#include "platform/byte_order.h"

namespace disklore::fat {

namespace {

struct Layout {
  uint8_t media;
  uint16_t total_sectors;
  uint8_t sectors_per_track;
  uint8_t heads;
  uint8_t sectors_per_cluster;
  uint16_t root_entries;
  uint8_t fat_sectors;
};

constexpr std::array<Layout, 4> kLayouts{{
    {0xFE, 320, 8, 1, 1, 64, 1},
    {0xFC, 360, 9, 1, 1, 64, 2},
    {0xFF, 640, 8, 2, 2, 112, 1},
    {0xFD, 720, 9, 2, 2, 112, 2},
}};

constexpr size_t kSector = 512;
constexpr size_t kSlot = 32;

// A byte DOS lets into a file name: no control byte and none of the
// characters that separate or match names.
bool dos_name_char(uint8_t c) {
  constexpr std::string_view kRefused = "\"*+,./:;<=>?[\\]|";
  return c > 0x20 && c != 0x7F && kRefused.find(static_cast<char>(c)) == std::string_view::npos;
}

// A field of a name (8 or 3 bytes): DOS characters, blank-filled at the
// end; the base name is never empty.
bool plausible_field(const uint8_t* f, size_t n, bool base) {
  size_t used = 0;
  while (used < n && f[used] != ' ') ++used;
  if (base && used == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    if (i >= used) {
      if (f[i] != ' ') return false;
    } else if (!dos_name_char(f[i]) && !(base && i == 0 && f[i] == 0x05)) {
      return false;  // 05h stands for a name beginning with E5h
    }
  }
  return true;
}

// One used root directory slot of a disk whose clusters run from 2 to
// `last_cluster`.
bool plausible_slot(const uint8_t* s, uint32_t last_cluster) {
  const uint8_t attr = s[0x0B];
  if (attr == 0x0F) return true;  // a long-name slot of a later system
  if (attr & 0xC0) return false;  // bits no system ever set
  if (attr & 0x08) {
    if (attr & 0x10) return false;   // a label is no directory
    for (size_t i = 0; i < 11; ++i)  // a label may hold blanks anywhere
      if (s[i] < 0x20 || s[i] == 0x7F) return false;
    return true;
  }
  const uint16_t c = get_le16(s + 0x1A);
  if (c == 1 || c > last_cluster) return false;
  return plausible_field(s, 8, true) && plausible_field(s + 8, 3, false);
}

// Whether the sectors after the boot sector hold what layout `l` puts
// there.
bool holds_layout(const Layout& l, const uint8_t* system, size_t n) {
  const size_t fat_bytes = size_t{l.fat_sectors} * kSector;
  const size_t root_bytes = size_t{l.root_entries} * kSlot;
  if (n < 2 * fat_bytes + root_bytes) return false;
  if (std::memcmp(system, system + fat_bytes, fat_bytes) != 0) return false;
  const size_t system_sectors = 1 + (2 * fat_bytes + root_bytes) / kSector;
  const auto last_cluster =
      static_cast<uint32_t>(1 + (l.total_sectors - system_sectors) / l.sectors_per_cluster);
  const uint8_t* root = system + 2 * fat_bytes;
  for (size_t i = 0; i < l.root_entries; ++i) {
    const uint8_t* s = root + i * kSlot;
    if (s[0] == 0x00) break;  // no slot after it was ever used
    if (s[0] == 0xE5) continue;
    if (!plausible_slot(s, last_cluster)) return false;
  }
  return true;
}

}  // namespace

std::optional<std::array<uint8_t, 512>> dos1_boot_sector(const uint8_t* system, size_t n,
                                                         uint64_t volume_bytes) {
  if (n < 3 || system[1] != 0xFF || system[2] != 0xFF) return std::nullopt;
  for (const Layout& l : kLayouts) {
    if (l.media != system[0]) continue;
    if (volume_bytes > uint64_t{l.total_sectors} * kSector) return std::nullopt;
    if (!holds_layout(l, system, n)) return std::nullopt;
    std::array<uint8_t, 512> s{};
    put_le16(&s[0x0B], 512);
    s[0x0D] = l.sectors_per_cluster;
    put_le16(&s[0x0E], 1);
    s[0x10] = 2;
    put_le16(&s[0x11], l.root_entries);
    put_le16(&s[0x13], l.total_sectors);
    s[0x15] = l.media;
    put_le16(&s[0x16], l.fat_sectors);
    put_le16(&s[0x18], l.sectors_per_track);
    put_le16(&s[0x1A], l.heads);
    return s;
  }
  return std::nullopt;
}

}  // namespace disklore::fat
