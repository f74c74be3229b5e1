#include "platform/host/media/zip_directory.h"
#include "platform/byte_order.h"

#include <zlib.h>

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
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint64_t kLocalBytes = 30;
constexpr uint64_t kMostCommentBytes = 0xFFFF;
constexpr uint32_t kInZip64 = 0xFFFFFFFF;
constexpr uint64_t kChunkBytes = uint64_t{64} * 1024;

constexpr const char* kDamaged = "a damaged or cut ZIP file";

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

// Whether the ZIP64 end record lies whole at `at`, before the locator at
// `locator_at`; `r` its first bytes.
bool zip64_end_at(Medium& file, uint64_t at, uint64_t locator_at, const ZipRules& rules,
                  uint8_t (&r)[kZip64EndBytes]) {
  return at <= locator_at && (!rules.strict_zip64 || locator_at - at >= kZip64EndBytes) &&
         at <= file.length() && file.length() - at >= kZip64EndBytes &&
         file.read(at, r, sizeof r) && get_le32(r) == kZip64EndSignature;
}

// The ZIP64 end record the locator before `end_at` points at, when there
// is a locator; false when it points at nothing sound. Read before the end
// records, the archive may lie behind a program or other bytes that its
// offsets do not count: a record not at its offset is looked for just
// before the locator, as a record without extensible data lies. With
// `placeholders` (the end record's fields left to the ZIP64 records), or
// by strict rules, the ZIP64 records' disk numbers stand for the end
// record's.
bool read_zip64_end(Medium& file, uint64_t end_at, const ZipRules& rules, bool placeholders,
                    ZipDirectoryPlace* d, bool* split) {
  uint8_t loc[kLocatorBytes];
  if (end_at < kLocatorBytes || !file.read(end_at - kLocatorBytes, loc, sizeof loc) ||
      get_le32(loc) != kZip64LocatorSignature)
    return true;
  uint64_t at = get_le64(loc + 8);
  const uint64_t locator_at = end_at - kLocatorBytes;
  uint8_t r[kZip64EndBytes];
  if (!zip64_end_at(file, at, locator_at, rules, r)) {
    if (!rules.before_end_records || locator_at < kZip64EndBytes) return false;
    at = locator_at - kZip64EndBytes;
    if (!zip64_end_at(file, at, locator_at, rules, r) || get_le64(r + 4) != kZip64EndBytes - 12)
      return false;
  }
  if (rules.strict_zip64 || placeholders)
    *split = get_le32(loc + 4) != 0 || get_le32(loc + 16) > 1 || get_le32(r + 16) != 0 ||
             get_le32(r + 20) != 0;
  *d = ZipDirectoryPlace{get_le64(r + 48), get_le64(r + 40), get_le64(r + 32), at};
  return true;
}

// Whether a field of the end record holds the placeholder that leaves it to
// the ZIP64 end record (FFFFh, FFFFFFFFh).
bool has_placeholders(const uint8_t* r) {
  for (int at : {4, 6, 8, 10})
    if (get_le16(r + at) == 0xFFFF) return true;
  return get_le32(r + 12) == kInZip64 || get_le32(r + 16) == kInZip64;
}

// The directory's bounds against the file, in the order the rules look at
// them; none when they hold.
std::optional<ZipFault> out_of_bounds(const ZipDirectoryPlace& d, const ZipRules& rules) {
  const bool too_many = rules.refuse_more && d.entries > rules.most_entries;
  if (rules.before_end_records) {
    if (d.bytes > d.end) return ZipFault::kLargerThanFile;
  } else {
    if (d.offset > d.end) return ZipFault::kOffsetPastPlace;
    if (d.bytes > d.end - d.offset) return ZipFault::kLargerThanFile;
  }
  if (too_many) return ZipFault::kTooManyEntries;
  // Every entry takes its fixed header at least.
  if (d.entries > d.bytes / kEntryBytes) return ZipFault::kTooShort;
  return std::nullopt;
}

// The directory's bytes, read front to back a chunk at a time so that a
// large one is never held whole.
class Cursor {
 public:
  Cursor(Medium& file, uint64_t limit) : file_(file), limit_(limit) {}

  // The `n` bytes at `at`, which lie before the limit; null when they
  // cannot be read.
  const uint8_t* bytes(uint64_t at, size_t n) {
    if (at >= from_ && at - from_ <= buffer_.size() && buffer_.size() - (at - from_) >= n)
      return buffer_.data() + (at - from_);
    const auto want =
        static_cast<size_t>(std::max<uint64_t>(n, std::min(kChunkBytes, limit_ - at)));
    buffer_.resize(want);
    from_ = at;
    if (!file_.read(at, buffer_.data(), want)) {
      buffer_.clear();
      return nullptr;
    }
    return buffer_.data();
  }

 private:
  Medium& file_;
  uint64_t limit_;
  uint64_t from_ = 0;
  std::vector<uint8_t> buffer_;
};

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

// The UTF-8 name of the Unicode path extra field among the `n` bytes of
// `extra`, when it stands for `name` (its CRC-32 holds); empty otherwise.
std::string unicode_path(const uint8_t* extra, size_t n, const std::string& name) {
  for (size_t at = 0; at + 4 <= n;) {
    const uint16_t id = get_le16(extra + at);
    const size_t size = get_le16(extra + at + 2);
    if (size > n - at - 4) break;
    const uint8_t* p = extra + at + 4;
    if (id == 0x7075 && size >= 5 && p[0] == 1) {
      const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(name.data()),
                              static_cast<uInt>(name.size()));
      if (crc != get_le32(p + 1)) break;
      return std::string(reinterpret_cast<const char*>(p + 5), size - 5);
    }
    at += 4 + size;
  }
  return {};
}

// Reads the entry at `*at`, moving `*at` past it; a fault when it is
// damaged or does not fit before `limit`.
std::optional<ZipFault> read_entry(Cursor& dir, uint64_t* at, uint64_t limit, ZipEntry* e) {
  if (limit - *at < kEntryBytes) return ZipFault::kDamagedEntry;
  const uint8_t* h = dir.bytes(*at, kEntryBytes);
  if (!h) return ZipFault::kUnreadable;
  if (get_le32(h) != kEntrySignature) return ZipFault::kDamagedEntry;
  const size_t name = get_le16(h + 28), extra = get_le16(h + 30), comment = get_le16(h + 32);
  if (limit - *at - kEntryBytes < uint64_t{name} + extra + comment) return ZipFault::kEntryPastEnd;
  h = dir.bytes(*at, kEntryBytes + name + extra);
  if (!h) return ZipFault::kUnreadable;
  const uint8_t* var = h + kEntryBytes;
  e->name.assign(reinterpret_cast<const char*>(var), name);
  e->flags = get_le16(h + 8);
  e->method = get_le16(h + 10);
  e->time = get_le16(h + 12);
  e->date = get_le16(h + 14);
  e->crc = get_le32(h + 16);
  e->compressed = get_le32(h + 20);
  e->uncompressed = get_le32(h + 24);
  e->attributes = get_le32(h + 38);
  e->local_header = get_le32(h + 42);
  e->directory = (name > 0 && (var[name - 1] == '/' || var[name - 1] == '\\')) || (h[38] & 0x10);
  const bool usize = get_le32(h + 24) == kInZip64, csize = get_le32(h + 20) == kInZip64,
             offset = get_le32(h + 42) == kInZip64;
  if ((usize || csize || offset) && !read_zip64_extra(var + name, extra, e, usize, csize, offset))
    return ZipFault::kZip64FieldMissing;
  e->unicode_name = unicode_path(var + name, extra, e->name);
  *at += kEntryBytes + name + extra + comment;
  return std::nullopt;
}

}  // namespace

std::optional<ZipDirectoryPlace> find_zip_directory(Medium& file, const ZipRules& rules,
                                                    ZipFault* fault) {
  auto fail = [&](ZipFault f) -> std::optional<ZipDirectoryPlace> {
    *fault = f;
    return std::nullopt;
  };
  const auto end_at = find_end_record(file);
  uint8_t r[kEndBytes];
  if (!end_at || !file.read(*end_at, r, sizeof r)) return fail(ZipFault::kNoEndRecord);
  // The end record's disk numbers say whether the archive is split, unless
  // it leaves its fields to the ZIP64 records: then theirs do.
  const bool placeholders = has_placeholders(r);
  bool split = get_le16(r + 4) != 0 || get_le16(r + 6) != 0;
  if (split && !rules.strict_zip64 && !placeholders) return fail(ZipFault::kSplit);
  ZipDirectoryPlace d{get_le32(r + 16), get_le32(r + 12), get_le16(r + 10), *end_at};
  if (!read_zip64_end(file, *end_at, rules, placeholders, &d, &split))
    return fail(ZipFault::kZip64Nowhere);
  if (split) return fail(ZipFault::kSplit);
  if (const auto bad = out_of_bounds(d, rules)) return fail(*bad);
  return d;
}

std::optional<ZipDirectory> read_zip_directory(Medium& file, const ZipRules& rules,
                                               ZipFault* fault) {
  const auto d = find_zip_directory(file, rules, fault);
  if (!d) return std::nullopt;
  ZipDirectory out;
  uint64_t at = d->offset;
  if (rules.before_end_records) {
    // The directory ends where the end records begin.
    at = d->end - d->bytes;
    if (d->offset > at) {
      *fault = ZipFault::kOffsetPastPlace;
      return std::nullopt;
    }
    out.shift = at - d->offset;
  }
  const uint64_t limit = at + d->bytes;
  const uint64_t count = std::min(d->entries, rules.most_entries);
  out.entries.reserve(static_cast<size_t>(count));
  Cursor dir(file, limit);
  for (uint64_t i = 0; i < count; ++i) {
    ZipEntry e;
    if (const auto bad = read_entry(dir, &at, limit, &e)) {
      *fault = *bad;
      return std::nullopt;
    }
    out.entries.push_back(std::move(e));
  }
  return out;
}

std::optional<std::vector<ZipEntry>> read_zip_directory(Medium& file, std::string* why) {
  ZipFault fault{};
  auto d = read_zip_directory(file, ZipRules{}, &fault);
  if (!d) {
    if (why) *why = fault == ZipFault::kSplit ? "a ZIP file split into several parts" : kDamaged;
    return std::nullopt;
  }
  return std::move(d->entries);
}

std::optional<uint64_t> zip_data_offset(Medium& file, const ZipEntry& e) {
  uint8_t h[kLocalBytes];
  if (e.local_header > file.length() || file.length() - e.local_header < kLocalBytes ||
      !file.read(e.local_header, h, sizeof h) || get_le32(h) != kLocalSignature)
    return std::nullopt;
  const uint64_t at = e.local_header + kLocalBytes + get_le16(h + 26) + get_le16(h + 28);
  if (at > file.length()) return std::nullopt;
  return at;
}

}  // namespace disklore::media
