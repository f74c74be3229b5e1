#include "platform/host/fat/dir_entry.h"

#include <array>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/dos_chars.h"

namespace disklore::fat {

namespace {

uint8_t upper(uint8_t c) {
  return static_cast<uint8_t>(upcase(c));
}

// The bytes no name on the disk may hold: control characters, the path
// separators and the wildcards.
constexpr std::array<bool, 256> kUnusable = [] {
  std::array<bool, 256> t{};
  for (size_t c = 0; c < 0x20; ++c) t[c] = true;
  t['\\'] = t['/'] = t['*'] = t['?'] = true;
  return t;
}();

uint8_t name_byte(const uint8_t* slot, size_t i) {
  return (i == 0 && slot[0] == 0x05) ? 0xE5 : slot[i];
}

}  // namespace

Slot slot_kind(const uint8_t* slot) {
  if (slot[0] == 0x00) return Slot::kEnd;
  if (slot[0] == 0xE5) return Slot::kDeleted;
  const uint8_t a = slot[0x0B];
  if ((a & 0x3F) == 0x0F) return Slot::kLongName;
  if (a & attr::kLabel) return Slot::kLabel;
  return Slot::kEntry;
}

std::string raw_name(const uint8_t* slot) {
  std::string n(reinterpret_cast<const char*>(slot), 11);
  if (slot[0] == 0x05) n[0] = static_cast<char>(0xE5);
  return n;
}

std::string dta_name(const uint8_t* slot) {
  size_t base = 8, ext = 3;
  while (base > 0 && slot[base - 1] == ' ') --base;
  while (ext > 0 && slot[8 + ext - 1] == ' ') --ext;
  std::string n;
  n.reserve(base + 1 + ext);
  for (size_t i = 0; i < base; ++i) n.push_back(static_cast<char>(name_byte(slot, i)));
  if (ext > 0) {
    n.push_back('.');
    n.append(reinterpret_cast<const char*>(slot + 8), ext);
  }
  return n;
}

bool has_unusable_name(const uint8_t* slot) {
  // One look-up a byte: the walk asks this of every slot of every directory.
  // A first byte of 0x05 stands for 0xE5, which a name may hold.
  for (size_t i = 1; i < 11; ++i)
    if (kUnusable[slot[i]]) return true;
  return slot[0] == ' ' || (slot[0] != 0x05 && kUnusable[slot[0]]);
}

uint32_t first_cluster(const uint8_t* slot, FatType type) {
  uint32_t c = get_le16(slot + 0x1A);
  if (type == FatType::kFat32) c |= static_cast<uint32_t>(get_le16(slot + 0x14)) << 16;
  return c & 0x0FFFFFFF;
}

DirEntry to_dir_entry(const uint8_t* slot) {
  DirEntry e;
  e.name = dta_name(slot);
  e.attr = slot[0x0B];
  e.time = get_le16(slot + 0x16);
  e.date = get_le16(slot + 0x18);
  e.size = get_le32(slot + 0x1C);
  return e;
}

std::optional<std::string> fcb_name(std::string_view c) {
  std::string out(11, ' ');
  if (c == "." || c == "..") {
    out.replace(0, c.size(), c);
    return out;
  }
  const size_t dot = c.find('.');
  const std::string_view base = c.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view() : c.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != ext.npos)
    return std::nullopt;
  out.replace(0, base.size(), base);
  out.replace(8, ext.size(), ext);
  return out;
}

bool name_is(const uint8_t* slot, std::string_view fcb11) {
  if (fcb11.size() != 11) return false;
  for (size_t i = 0; i < 11; ++i)
    if (upper(name_byte(slot, i)) != upper(static_cast<uint8_t>(fcb11[i]))) return false;
  return true;
}

void put_name(uint8_t* slot, std::string_view name11) {
  std::memcpy(slot, name11.data(), 11);
  if (slot[0] == 0xE5) slot[0] = 0x05;
}

}  // namespace disklore::fat
