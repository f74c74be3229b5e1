#include "platform/host/archives/zip.h"

#include <algorithm>

#include "platform/host/archives/le_bytes.h"

namespace disklore::archives {

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kLocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kEntrySignature = 0x02014B50;
constexpr uint64_t kEndBytes = 22, kLocatorBytes = 20, kZip64EndBytes = 56, kEntryBytes = 46,
                   kLocalBytes = 30;
constexpr uint64_t kMostComment = 0xFFFF;
constexpr uint32_t kInZip64 = 0xFFFFFFFF;

// Where the central directory lies by the end records.
struct Directory {
  uint64_t offset = 0;  // as the records give it
  uint64_t bytes = 0;
  uint64_t entries = 0;
  uint64_t ends_at = 0;  // where the records after it begin
};

std::optional<uint64_t> find_end_record(media::Medium& file) {
  const uint64_t tail = std::min(file.length(), kMostComment + kEndBytes);
  std::vector<uint8_t> b;
  if (tail < kEndBytes || !read_at(file, file.length() - tail, b, static_cast<size_t>(tail)))
    return std::nullopt;
  for (size_t i = b.size() - kEndBytes + 1; i-- > 0;)
    if (le32(&b[i]) == kEndSignature && i + kEndBytes + le16(&b[i + 20]) <= b.size())
      return file.length() - tail + i;
  return std::nullopt;
}

std::optional<Directory> find_directory(media::Medium& file, std::string* why) {
  auto fail = [&](const char* reason) -> std::optional<Directory> {
    *why = reason;
    return std::nullopt;
  };
  const std::optional<uint64_t> end = find_end_record(file);
  std::vector<uint8_t> r;
  if (!end || !read_at(file, *end, r, kEndBytes)) return fail("no end record");
  if (le16(&r[4]) != 0 || le16(&r[6]) != 0) return fail("split over several disks");
  Directory d{le32(&r[16]), le32(&r[12]), le16(&r[10]), *end};
  std::vector<uint8_t> loc, z;
  if (*end >= kLocatorBytes && read_at(file, *end - kLocatorBytes, loc, kLocatorBytes) &&
      le32(loc.data()) == kLocatorSignature) {
    const uint64_t at = le64(&loc[8]);
    if (at > *end - kLocatorBytes || !read_at(file, at, z, kZip64EndBytes) ||
        le32(z.data()) != kZip64EndSignature)
      return fail("a ZIP64 locator that leads nowhere");
    d = Directory{le64(&z[48]), le64(&z[40]), le64(&z[32]), at};
  }
  if (d.bytes > d.ends_at) return fail("a directory larger than the file");
  if (d.entries > kMostMembers) return fail("too many members");
  if (d.entries * kEntryBytes > d.bytes) return fail("a directory too short for its entries");
  return d;
}

// The ZIP64 values standing for the fields of FFFFFFFFh, in their order.
bool read_zip64_extra(const uint8_t* extra, size_t n, Member* m, uint64_t* local, bool usize,
                      bool csize, bool offset) {
  for (size_t at = 0; at + 4 <= n;) {
    const size_t size = le16(extra + at + 2);
    if (size > n - at - 4) return false;
    if (le16(extra + at) == 0x0001) {
      const uint8_t* p = extra + at + 4;
      if (size < 8 * (size_t{usize} + csize + offset)) return false;
      if (usize) m->size = le64(p), p += 8;
      if (csize) m->packed = le64(p), p += 8;
      if (offset) *local = le64(p);
      return true;
    }
    at += 4 + size;
  }
  return false;
}

std::string method_name(uint16_t method) {
  switch (method) {
    case 0:
      return "stored";
    case 8:
      return "deflate";
    default:
      return "method " + std::to_string(method);
  }
}

// The entry at `*at` (directory bytes `dir`), moving `*at` past it; `shift`
// is where the archive begins in the file (after a self-extractor).
const char* read_entry(media::Medium& file, const std::vector<uint8_t>& dir, size_t* at,
                       uint64_t shift, Member* m) {
  if (dir.size() - *at < kEntryBytes || le32(&dir[*at]) != kEntrySignature)
    return "a damaged directory entry";
  const uint8_t* h = &dir[*at];
  const size_t name = le16(h + 28), extra = le16(h + 30), comment = le16(h + 32);
  if (dir.size() - *at - kEntryBytes < name + extra + comment)
    return "a directory entry past the directory's end";
  const uint16_t flags = le16(h + 8), method = le16(h + 10);
  m->path.assign(reinterpret_cast<const char*>(h + kEntryBytes), name);
  if (flags & 0x0800) m->path = cp437_from_utf8(m->path);
  m->time = le16(h + 12);
  m->date = le16(h + 14);
  m->packed = le32(h + 20);
  m->size = le32(h + 24);
  uint64_t local = le32(h + 42);
  const bool usize = le32(h + 24) == kInZip64, csize = le32(h + 20) == kInZip64,
             offset = le32(h + 42) == kInZip64;
  if ((usize || csize || offset) &&
      !read_zip64_extra(h + kEntryBytes + name, extra, m, &local, usize, csize, offset))
    return "a ZIP64 field missing";
  m->is_dir = (name > 0 && (m->path.back() == '/' || m->path.back() == '\\')) || (h[38] & 0x10);
  m->encrypted = flags & 0x0041;
  m->method = method_name(method);
  *at += kEntryBytes + name + extra + comment;
  if (m->is_dir) return nullptr;
  // The data follows the local header, whose own lengths may differ.
  std::vector<uint8_t> l;
  if (local > UINT64_MAX - shift || !read_at(file, local + shift, l, kLocalBytes) ||
      le32(l.data()) != kLocalSignature)
    return "a member whose local header is not there";
  m->offset = local + shift + kLocalBytes + le16(&l[26]) + le16(&l[28]);
  if (m->offset > file.length() || file.length() - m->offset < m->packed)
    return "a member whose data runs past the end";
  if (!m->encrypted && (method == 0 || method == 8))
    m->packing = method == 0 ? Packing::kStored : Packing::kDeflate;
  return nullptr;
}

}  // namespace

bool is_zip(media::Medium& file) {
  std::vector<uint8_t> head;
  if (!read_at(file, 0, head, 4)) return false;
  const uint32_t sig = le32(head.data());
  if (sig == kLocalSignature || sig == kEndSignature) return true;
  if (head[0] != 'M' || head[1] != 'Z') return false;
  std::string why;
  const std::optional<Directory> d = find_directory(file, &why);
  std::vector<uint8_t> first;
  return d && d->entries > 0 && read_at(file, d->ends_at - d->bytes, first, 4) &&
         le32(first.data()) == kEntrySignature;
}

std::optional<Members> list_zip(media::Medium& file, std::string* why) {
  std::string reason;
  auto fail = [&](const std::string& what) -> std::optional<Members> {
    if (why) *why = "ZIP: " + what;
    return std::nullopt;
  };
  const std::optional<Directory> d = find_directory(file, &reason);
  if (!d) return fail(reason);
  // The directory ends where the end records begin; what its offset lacks
  // of that place is the program in front of the archive.
  const uint64_t starts = d->ends_at - d->bytes;
  if (d->offset > starts) return fail("a directory offset past its place");
  const uint64_t shift = starts - d->offset;
  std::vector<uint8_t> dir;
  if (!read_at(file, starts, dir, static_cast<size_t>(d->bytes)))
    return fail("a directory that cannot be read");
  Members out;
  out.reserve(static_cast<size_t>(d->entries));
  size_t at = 0;
  for (uint64_t i = 0; i < d->entries; ++i) {
    Member m;
    if (const char* bad = read_entry(file, dir, &at, shift, &m)) return fail(bad);
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace disklore::archives
