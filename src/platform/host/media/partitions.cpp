#include "platform/host/media/partitions.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

namespace disklore::media {

namespace {

constexpr uint64_t kSector = 512;
constexpr int kMaxLogical = 128;

bool is_extended(uint8_t t) {
  return t == 0x05 || t == 0x0F || t == 0x85;
}

// The guard entry of a GUID partition table holds no volume of its own.
constexpr uint8_t kGuidGuard = 0xEE;

struct Entry {
  uint8_t type;
  uint64_t first;  // sectors
  uint64_t count;
};

// The four entries of the partition sector at `at`; none when it cannot be
// read or lacks its signature.
bool read_entries(Medium& disk, uint64_t at, Entry (&out)[4]) {
  uint8_t s[kSector];
  if (!disk.read(at, s, sizeof s) || s[0x1FE] != 0x55 || s[0x1FF] != 0xAA) return false;
  for (size_t i = 0; i < 4; ++i) {
    const uint8_t* e = s + 0x1BE + 16 * i;
    out[i] = {e[4], get_le32(e + 8), get_le32(e + 12)};
  }
  return true;
}

// The span of a volume at `first` sectors from `base`, held to the disk;
// false when it lies wholly past the end or is empty.
bool add(std::vector<PartitionSpan>& out, const Medium& disk, uint64_t base, const Entry& e) {
  const uint64_t offset = base + e.first * kSector;
  if (e.first == 0 || e.count == 0 || offset >= disk.length()) return false;
  out.push_back({offset, std::min(e.count * kSector, disk.length() - offset), e.type});
  return true;
}

void add_logical(std::vector<PartitionSpan>& out, Medium& disk, uint64_t extended) {
  std::unordered_set<uint64_t> seen;
  uint64_t record = extended;
  for (int n = 0; n < kMaxLogical && seen.insert(record).second; ++n) {
    Entry e[4];
    if (!read_entries(disk, record, e)) return;
    if (e[0].type != 0 && !is_extended(e[0].type)) add(out, disk, record, e[0]);
    if (!is_extended(e[1].type) || e[1].first == 0) return;
    record = extended + e[1].first * kSector;
    if (record >= disk.length()) return;
  }
}

}  // namespace

std::vector<PartitionSpan> partitions(Medium& disk) {
  std::vector<PartitionSpan> out;
  Entry e[4];
  if (!read_entries(disk, 0, e)) return out;
  uint64_t extended = 0;
  for (const Entry& p : e) {
    if (p.type == 0 || p.type == kGuidGuard) continue;
    if (is_extended(p.type)) {
      if (extended == 0 && p.first != 0) extended = p.first * kSector;
      continue;
    }
    add(out, disk, 0, p);
  }
  if (extended != 0 && extended < disk.length()) add_logical(out, disk, extended);
  return out;
}

}  // namespace disklore::media
