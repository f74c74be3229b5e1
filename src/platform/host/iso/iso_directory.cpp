#include "platform/host/iso/iso_directory.h"

#include <memory>

#include "platform/byte_order.h"

namespace disklore::iso {

namespace {

constexpr size_t kRecordHead = 33;  // the fixed part, before the identifier

// The Rock Ridge entries of the System Use area `su` (`n` bytes).
void read_system_use(const uint8_t* su, size_t n, Record& out) {
  bool first = true;
  for (size_t at = 0; at + 4 <= n;) {
    const uint8_t* e = su + at;
    const size_t len = e[2];
    if (len < 4 || len > n - at) return;
    if (e[0] == 'S' && e[1] == 'T') return;
    if (first && e[0] == 'S' && e[1] == 'P' && len >= 7 && e[4] == 0xBE && e[5] == 0xEF)
      out.rr_marked = true;
    // NM: a flags byte, then a piece of the name; "." and ".." (flags 2
    // and 4) are no names.
    if (e[0] == 'N' && e[1] == 'M' && len >= 5 && !(e[4] & 0x06))
      out.rr_name.append(reinterpret_cast<const char*>(e + 5), len - 5);
    first = false;
    at += len;
  }
}

// The record at `r` (of `len` bytes, already known to fit its sector), or
// none when its identifier does not fit it.
bool parse_record(const Image& image, const uint8_t* r, size_t len, Record& out) {
  if (len < kRecordHead + 1) return false;  // too short for its fixed part and a name
  const size_t id_len = r[32];
  if (id_len == 0 || kRecordHead + id_len > len) return false;
  out.id.assign(reinterpret_cast<const char*>(r + kRecordHead), id_len);
  out.flags = r[25];
  const uint64_t block = uint64_t{get_le32(r + 2)} + r[1];  // after the extended attributes
  out.first = Extent{image.block_offset(block), get_le32(r + 10)};
  out.size = get_le32(r + 10);
  pack_recorded(r + 18, out.date, out.time);
  const size_t su = kRecordHead + id_len + (id_len % 2 == 0 ? 1 : 0);
  if (su < len) read_system_use(r + su, len - su, out);
  return true;
}

// Adds `r` to the directory, joining the records of one multi-extent file.
// `open` is true while the last record added waits for more extents.
void add_record(Directory& d, Record&& r, bool& open) {
  const bool more = r.flags & flag::kMultiExtent;
  if (open && !d.records.empty() && d.records.back().id == r.id) {
    Record& file = d.records.back();
    file.more.push_back(r.first);
    file.size += r.size;
    file.flags = static_cast<uint8_t>(r.flags & ~flag::kMultiExtent);
  } else {
    r.flags = static_cast<uint8_t>(r.flags & ~flag::kMultiExtent);
    d.records.push_back(std::move(r));
  }
  open = more;
}

}  // namespace

void pack_recorded(const uint8_t* when, uint16_t& date, uint16_t& time) {
  const unsigned year = 1900u + when[0], month = when[1], day = when[2];
  const unsigned hour = when[3], minute = when[4], second = when[5];
  const bool valid = month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 &&
                     minute <= 59 && second <= 59;
  if (!valid || year < 1980) {
    date = static_cast<uint16_t>(1 * 32 + 1);
    time = 0;
  } else if (year > 2107) {
    date = static_cast<uint16_t>(127 * 512 + 12 * 32 + 31);
    time = static_cast<uint16_t>(23 * 2048 + 59 * 32 + 29);
  } else {
    date = static_cast<uint16_t>((year - 1980) * 512 + month * 32 + day);
    time = static_cast<uint16_t>(hour * 2048 + minute * 32 + second / 2);
  }
}

Directory read_directory(const Image& image, const Extent& dir) {
  Directory d;
  if (!image.usable()) {
    d.cut = true;
    return d;
  }
  uint64_t bytes = dir.bytes;
  if (bytes > kMaxDirBytes) {
    bytes = kMaxDirBytes;
    d.cut = true;
  }
  if (dir.offset >= image.length()) {
    d.cut = d.cut || bytes > 0;
    return d;
  }
  if (bytes > image.length() - dir.offset) {
    bytes = image.length() - dir.offset;
    d.cut = true;
  }
  const size_t n = static_cast<size_t>(bytes);
  std::unique_ptr<uint8_t[]> buf(new uint8_t[n ? n : 1]);
  if (!image.read(dir.offset, buf.get(), n)) {
    d.cut = true;
    return d;
  }
  bool open = false;
  for (size_t sector = 0; sector < n; sector += kSectorBytes) {
    const size_t end = std::min<size_t>(n, sector + kSectorBytes);
    size_t at = sector;
    while (at < end && buf[at] != 0) {
      const size_t len = buf[at];
      Record r;
      if (len > end - at || !parse_record(image, buf.get() + at, len, r)) {
        d.cut = true;  // a record past its sector, or too short for its name
        return d;
      }
      at += len;
      if (r.flags & flag::kAssociated) continue;
      if (!r.is_dir() && !image.holds(r.first)) d.cut = true;  // data past the image
      if (d.records.size() >= kMaxRecords && !open) {
        d.cut = true;
        return d;
      }
      add_record(d, std::move(r), open);
    }
  }
  return d;
}

}  // namespace disklore::iso
