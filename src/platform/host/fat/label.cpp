#include "platform/host/fat/label.h"

#include <algorithm>
#include <array>

#include "platform/byte_order.h"
#include "platform/host/fat/dir_entry.h"

namespace disklore::fat {

namespace {

// A label name must fill the whole name field with bytes that a directory
// slot can hold, and must not begin with a blank (or look unused).
bool is_label_name(std::string_view n) {
  if (n.size() != 11 || n[0] == ' ') return false;
  return std::none_of(n.begin(), n.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; });
}

// The write time and date of a label set at `now`, held to the years a
// packed date can hold.
void stamp(uint8_t* slot, const DateTime& now) {
  DateTime t = now;
  if (t.year < 1980) t = DateTime{};
  if (t.year > 2107) t = DateTime{2107, 12, 31, 23, 59, 58};
  put_le16(slot + 0x16, pack_time(t.hour, t.minute, t.second));
  put_le16(slot + 0x18, pack_date(t.year, t.month, t.day));
}

// The label copy in a boot sector at `sector_offset`, when it has one (the
// extended boot signature in its own copy of the BPB).
bool update_copy(Volume& v, uint64_t sector_offset, std::string_view name11) {
  const Geometry& g = v.geometry();
  if (g.label_copy_offset == 0) return true;
  uint8_t s[kBootSectorBytes];
  if (!v.read(sector_offset, s, sizeof s)) return false;
  if (s[g.label_copy_offset - 5] != 0x29) return true;  // this sector has no copy
  return v.write(sector_offset + g.label_copy_offset, name11.data(), 11);
}

bool finish(Volume& v, std::string_view name11) {
  const Geometry& g = v.geometry();
  bool ok = update_copy(v, 0, name11);
  if (g.backup_boot_sector != 0)
    ok = update_copy(v, static_cast<uint64_t>(g.backup_boot_sector) * g.bytes_per_sector, name11) &&
         ok;
  return v.sync() && ok;
}

}  // namespace

std::optional<size_t> find_label(const DirSlots& root) {
  for (size_t i = 0; i < root.count(); ++i)
    if (slot_kind(root.slot(i)) == Slot::kLabel) return i;
  return std::nullopt;
}

std::optional<std::string> read_label(Volume& v) {
  const DirSlots root = read_directory(v, root_directory(v.geometry()));
  const std::optional<size_t> at = find_label(root);
  if (!at) return std::nullopt;
  std::string name = raw_name(root.slot(*at));
  // A control byte is no part of a label DOS writes; only a damaged or
  // hostile disk has one, and printed as the disk's name it would reach the
  // terminal as a command. Such a disk reads as unlabelled.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  return name;
}

bool create_label(Volume& v, std::string_view name11, const DateTime& now) {
  if (!is_label_name(name11)) return false;
  const DirSlots root = read_directory(v, root_directory(v.geometry()));
  if (find_label(root)) return false;
  size_t slot = root.count();
  for (size_t i = 0; i < root.count(); ++i) {
    if (slot_kind(root.slot(i)) == Slot::kDeleted) {
      slot = i;
      break;
    }
  }
  // Past the last slot read and no end mark: the root directory is full.
  if (slot == root.count() && !root.ended) return false;
  std::array<uint8_t, kSlotBytes> entry{};
  put_name(entry.data(), name11);
  entry[0x0B] = attr::kLabel;
  stamp(entry.data(), now);
  if (!v.write(root.offset_of(slot), entry.data(), entry.size())) return false;
  return finish(v, name11);
}

bool rename_label(Volume& v, std::string_view old11, std::string_view new11, const DateTime& now) {
  if (!is_label_name(new11) || old11.size() != 11) return false;
  const DirSlots root = read_directory(v, root_directory(v.geometry()));
  const std::optional<size_t> at = find_label(root);
  if (!at || raw_name(root.slot(*at)) != old11) return false;
  std::array<uint8_t, kSlotBytes> entry;
  std::copy_n(root.slot(*at), kSlotBytes, entry.begin());
  put_name(entry.data(), new11);
  stamp(entry.data(), now);
  if (!v.write(root.offset_of(*at), entry.data(), entry.size())) return false;
  return finish(v, new11);
}

}  // namespace disklore::fat
