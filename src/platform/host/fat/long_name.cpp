#include "platform/host/fat/long_name.h"

#include "platform/byte_order.h"
#include "platform/host/disks/long_names.h"

namespace disklore::fat {

namespace {

constexpr int kUnitsPerSlot = 13;
constexpr int kMaxSlots = 20;  // 255 characters at most
constexpr uint8_t kLast = 0x40;

// Where the 13 characters of a slot lie.
constexpr uint8_t kUnitAt[kUnitsPerSlot] = {0x01, 0x03, 0x05, 0x07, 0x09, 0x0E, 0x10,
                                            0x12, 0x14, 0x16, 0x18, 0x1C, 0x1E};

}  // namespace

uint8_t name_checksum(const uint8_t* entry) {
  uint8_t sum = 0;
  for (int i = 0; i < 11; ++i) sum = static_cast<uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
  return sum;
}

void LongNameSlots::take(const uint8_t* slot) {
  const int order = slot[0] & 0x1F;
  if (slot[0] & kLast) {
    if (order < 1 || order > kMaxSlots || (slot[0] & ~(kLast | 0x1F))) {
      drop();
      return;
    }
    checksum_ = slot[0x0D];
    units_.assign(static_cast<size_t>(order) * kUnitsPerSlot, u'\0');
    expected_ = order;
  } else if (expected_ < 1 || slot[0] != expected_ || slot[0x0D] != checksum_) {
    drop();
    return;
  }
  const size_t at = static_cast<size_t>(expected_ - 1) * kUnitsPerSlot;
  for (int i = 0; i < kUnitsPerSlot; ++i)
    units_[at + static_cast<size_t>(i)] = static_cast<char16_t>(get_le16(slot + kUnitAt[i]));
  --expected_;
}

std::string LongNameSlots::finish(const uint8_t* entry) {
  const bool own = expected_ == 0 && name_checksum(entry) == checksum_;
  expected_ = kIdle;
  if (!own) return {};
  const size_t end = units_.find(u'\0');
  return cp437_from_ucs2(std::u16string_view(units_).substr(0, end));
}

}  // namespace disklore::fat
