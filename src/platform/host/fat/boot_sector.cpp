#include "platform/host/fat/boot_sector.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace disklore::fat {

namespace {

bool is_power_of_two(uint32_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

// The first cluster value of each type that is no longer a data cluster
// (the "bad cluster" mark); the highest cluster number is one below it.
uint32_t bad_mark(FatType t) {
  switch (t) {
    case FatType::kFat12:
      return 0xFF7;
    case FatType::kFat16:
      return 0xFFF7;
    case FatType::kFat32:
      return 0x0FFFFFF7;
  }
  return 0xFF7;
}

uint32_t entry_bits(FatType t) {
  switch (t) {
    case FatType::kFat12:
      return 12;
    case FatType::kFat16:
      return 16;
    case FatType::kFat32:
      return 32;
  }
  return 12;
}

}  // namespace

std::optional<Geometry> parse_boot_sector(const uint8_t* s, uint64_t volume_bytes) {
  Geometry g;
  g.bytes_per_sector = get_le16(s + 0x0B);
  g.sectors_per_cluster = s[0x0D];
  g.reserved_sectors = get_le16(s + 0x0E);
  const uint32_t fats = s[0x10];
  const uint32_t fat16_size = get_le16(s + 0x16);
  const bool fat32 = fat16_size == 0;
  const uint32_t fat_sectors = fat32 ? get_le32(s + 0x24) : fat16_size;
  const uint32_t total16 = get_le16(s + 0x13);
  const uint64_t total_sectors = total16 != 0 ? total16 : get_le32(s + 0x20);

  const uint32_t bps = g.bytes_per_sector;
  if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096) return std::nullopt;
  if (!is_power_of_two(g.sectors_per_cluster) || g.sectors_per_cluster > 128) return std::nullopt;
  if (g.reserved_sectors < 1 || fats < 1 || fat_sectors < 1) return std::nullopt;
  g.cluster_bytes = bps * g.sectors_per_cluster;

  g.root_entries = fat32 ? 0 : get_le16(s + 0x11);
  if (!fat32 && g.root_entries == 0) return std::nullopt;
  const uint64_t root_sectors = (static_cast<uint64_t>(g.root_entries) * 32 + bps - 1) / bps;
  const uint64_t fats_start = g.reserved_sectors;
  const uint64_t root_start = fats_start + static_cast<uint64_t>(fats) * fat_sectors;
  const uint64_t data_start = root_start + root_sectors;
  const uint64_t volume_sectors = volume_bytes / bps;
  // The FATs and the fixed root must be there to read; the data area may be
  // cut short (a truncated image), which only lowers the cluster count.
  if (data_start >= total_sectors || data_start > volume_sectors) return std::nullopt;

  const uint64_t counted = (total_sectors - data_start) / g.sectors_per_cluster;
  if (fat32) {
    g.type = FatType::kFat32;
  } else {
    g.type = counted < 4085 ? FatType::kFat12 : FatType::kFat16;
  }

  unsigned active = 0;
  if (fat32 && (get_le16(s + 0x28) & 0x80) != 0) active = get_le16(s + 0x28) & 0x0F;
  if (active >= fats) active = 0;
  g.fat_bytes = static_cast<uint64_t>(fat_sectors) * bps;
  g.fat_offset = (fats_start + static_cast<uint64_t>(active) * fat_sectors) * bps;
  g.root_offset = root_start * bps;
  g.data_offset = data_start * bps;

  const uint64_t in_image =
      (std::min(total_sectors, volume_sectors) - data_start) / g.sectors_per_cluster;
  const uint64_t fat_entries = g.fat_bytes * 8 / entry_bits(g.type);
  uint64_t clusters = std::min(counted, in_image);
  clusters = std::min<uint64_t>(clusters, fat_entries >= 2 ? fat_entries - 2 : 0);
  clusters = std::min<uint64_t>(clusters, bad_mark(g.type) - 2);
  if (clusters < 1) return std::nullopt;
  g.clusters = static_cast<uint32_t>(clusters);

  if (fat32) {
    g.root_cluster = get_le32(s + 0x2C) & 0x0FFFFFFF;
    if (!g.is_cluster(g.root_cluster)) return std::nullopt;
    const uint32_t backup = get_le16(s + 0x32);
    if (backup != 0 && backup != 0xFFFF && backup < g.reserved_sectors)
      g.backup_boot_sector = backup;
    if (s[0x42] == 0x29) g.label_copy_offset = 0x47;
  } else if (s[0x26] == 0x29) {
    g.label_copy_offset = 0x2B;
  }
  return g;
}

}  // namespace disklore::fat
