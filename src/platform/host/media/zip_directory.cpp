#include "platform/host/media/zip_directory.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>

namespace disklore::media {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kEntrySignature = 0x02014B50;
constexpr uint64_t kEndBytes = 22;
constexpr uint64_t kLocatorBytes = 20;
constexpr uint64_t kZip64EndBytes = 56;
constexpr uint64_t kEntryBytes = 46;
constexpr uint64_t kMostCommentBytes = 0xFFFF;
constexpr uint32_t kInZip64 = 0xFFFFFFFF;

constexpr const char* kDamaged = "a damaged or cut ZIP file";

// Where the central directory lies, and how many entries it says it has.
struct Directory {
  uint64_t offset = 0;
  uint64_t bytes = 0;
  uint64_t entries = 0;
  uint64_t end = 0;  // where the records after it begin
  bool split = false;
};

// The last end record whose comment fits in the file: its offset.
std::optional<uint64_t> find_end_record(Medium& file) {
  const uint64_t tail = std::min(file.length(), kMostCommentBytes + kEndBytes);
  if (tail < kEndBytes) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(tail));
  const uint64_t from = file.length() - tail;
  if (!file.read(from, bytes.data(), bytes.size())) return std::nullopt;
  for (size_t i = bytes.size() - kEndBytes + 1; i-- > 0;) {
    if (get_le32(&bytes[i]) == kEndSignature &&
        i + kEndBytes + get_le16(&bytes[i + 20]) <= bytes.size())
      return from + i;
  }
  return std::nullopt;
}

// The ZIP64 end record the locator before `end_at` points at, when there
// is a locator; false when it points at nothing sound.
bool read_zip64_end(Medium& file, uint64_t end_at, Directory* d) {
  uint8_t loc[kLocatorBytes];
  if (end_at < kLocatorBytes || !file.read(end_at - kLocatorBytes, loc, sizeof loc) ||
      get_le32(loc) != kZip64LocatorSignature)
    return true;
  const uint64_t at = get_le64(loc + 8);
  uint8_t r[kZip64EndBytes];
  if (at > end_at - kLocatorBytes || end_at - kLocatorBytes - at < kZip64EndBytes ||
      !file.read(at, r, sizeof r) || get_le32(r) != kZip64EndSignature)
    return false;
  d->split = get_le32(loc + 4) != 0 || get_le32(loc + 16) > 1 || get_le32(r + 16) != 0 ||
             get_le32(r + 20) != 0;
  d->entries = get_le64(r + 32);
  d->bytes = get_le64(r + 40);
  d->offset = get_le64(r + 48);
  d->end = at;
  return true;
}

std::optional<Directory> find_directory(Medium& file) {
  const auto end_at = find_end_record(file);
  if (!end_at) return std::nullopt;
  uint8_t r[kEndBytes];
  if (!file.read(*end_at, r, sizeof r)) return std::nullopt;
  Directory d;
  d.split = get_le16(r + 4) != 0 || get_le16(r + 6) != 0;
  d.entries = get_le16(r + 10);
  d.bytes = get_le32(r + 12);
  d.offset = get_le32(r + 16);
  d.end = *end_at;
  if (!read_zip64_end(file, *end_at, &d)) return std::nullopt;
  return d;
}

// The 8-byte values of a ZIP64 extra field that stand for the entry's
// fields of FFFFFFFFh, in their order; false when the field lacks one.
bool read_zip64_extra(const uint8_t* extra, size_t n, ZipEntry* e, bool usize, bool csize,
                      bool offset) {
  for (size_t at = 0; at + 4 <= n;) {
    const uint16_t id = get_le16(extra + at);
    const size_t size = get_le16(extra + at + 2);
    if (size > n - at - 4) return false;
    if (id == 0x0001) {
      const uint8_t* p = extra + at + 4;
      const size_t wanted = 8 * (size_t{usize} + csize + offset);
      if (size < wanted) return false;
      if (usize) e->uncompressed = get_le64(p), p += 8;
      if (csize) e->compressed = get_le64(p), p += 8;
      if (offset) e->local_header = get_le64(p);
      return true;
    }
    at += 4 + size;
  }
  return false;
}

// Reads the entry at `*at`, moving `*at` past it; false when it is damaged
// or does not fit before `limit`.
bool read_entry(Medium& file, uint64_t* at, uint64_t limit, ZipEntry* e) {
  uint8_t h[kEntryBytes];
  if (limit - *at < kEntryBytes || !file.read(*at, h, sizeof h) || get_le32(h) != kEntrySignature)
    return false;
  const size_t name = get_le16(h + 28), extra = get_le16(h + 30), comment = get_le16(h + 32);
  if (limit - *at - kEntryBytes < uint64_t{name} + extra + comment) return false;
  std::vector<uint8_t> var(name + extra);
  if (!var.empty() && !file.read(*at + kEntryBytes, var.data(), var.size())) return false;
  e->flags = get_le16(h + 8);
  e->method = get_le16(h + 10);
  e->crc = get_le32(h + 16);
  e->compressed = get_le32(h + 20);
  e->uncompressed = get_le32(h + 24);
  e->local_header = get_le32(h + 42);
  e->directory = (name > 0 && (var[name - 1] == '/' || var[name - 1] == '\\')) || (h[38] & 0x10);
  const bool usize = get_le32(h + 24) == kInZip64, csize = get_le32(h + 20) == kInZip64,
             offset = get_le32(h + 42) == kInZip64;
  if ((usize || csize || offset) &&
      !read_zip64_extra(var.data() + name, extra, e, usize, csize, offset))
    return false;
  *at += kEntryBytes + name + extra + comment;
  return true;
}

}  // namespace

std::optional<std::vector<ZipEntry>> read_zip_directory(Medium& file, std::string* why) {
  auto fail = [&](const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
  };
  const auto d = find_directory(file);
  if (!d) return fail(kDamaged);
  if (d->split) return fail("a ZIP file split into several parts");
  // The directory lies before the end records, and has room for every
  // entry it counts.
  if (d->offset > d->end || d->bytes > d->end - d->offset || d->entries > d->bytes / kEntryBytes)
    return fail(kDamaged);
  std::vector<ZipEntry> entries;
  uint64_t at = d->offset;
  const uint64_t limit = d->offset + d->bytes;
  for (uint64_t i = 0; i < std::min(d->entries, kMostZipEntries); ++i) {
    ZipEntry e;
    if (!read_entry(file, &at, limit, &e)) return fail(kDamaged);
    entries.push_back(e);
  }
  return entries;
}

}  // namespace disklore::media
