#include "platform/host/fat/dos1_disks.h"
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

}  // namespace

std::optional<std::array<uint8_t, 512>> dos1_boot_sector(const uint8_t* fat_sector,
                                                         uint64_t volume_bytes) {
  if (fat_sector[1] != 0xFF || fat_sector[2] != 0xFF) return std::nullopt;
  for (const Layout& l : kLayouts) {
    if (l.media != fat_sector[0]) continue;
    if (volume_bytes > uint64_t{l.total_sectors} * 512) return std::nullopt;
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
