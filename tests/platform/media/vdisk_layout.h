#pragma once
// Where the parts of a virtual disk are in the bytes qemu-img wrote: the
// offsets the container tests cut and patch at.

#include <cstdint>
#include <string>

#include "platform/media/media_support.h"

namespace disklore::mediatest {

// A sparse VMDK extent: its grain directory's first entry, the first grain
// table's entry for grain `g`, and where grain `g` starts.
inline uint64_t vmdk_gd_entry(const std::string& v) {
  return get_le(v, 0x38, 8) * 512;
}
inline uint64_t vmdk_gt_entry(const std::string& v, uint64_t g) {
  return get_le(v, vmdk_gd_entry(v), 4) * 512 + 4 * g;
}
inline uint64_t vmdk_grain_at(const std::string& v, uint64_t g) {
  return get_le(v, vmdk_gt_entry(v, g), 4) * 512;
}

// A qcow2 image: the host offset bits of a table entry, L1 entry `i`, and
// entry `c` of the first L2 table (8 bytes an entry).
constexpr uint64_t kQcow2OffsetMask = 0x00FFFFFFFFFFFE00ull;
inline uint64_t qcow2_l1_entry(const std::string& q, uint64_t i) {
  return get_be(q, 0x28, 8) + 8 * i;
}
inline uint64_t qcow2_l2_entry(const std::string& q, uint64_t c) {
  return (get_be(q, qcow2_l1_entry(q, 0), 8) & kQcow2OffsetMask) + 8 * c;
}

}  // namespace disklore::mediatest
