#include "platform/host/archives/lzh.h"

#include <algorithm>

#include "platform/byte_order.h"
#include "platform/host/archives/header_read.h"
#include "platform/host/archives/library.h"

namespace disklore::archives {

namespace {

constexpr size_t kCommonBytes = 21;
// A level-3 header's fixed part, up to the size of its first extended
// header.
constexpr size_t kLevel3Bytes = 32;

bool method_like(const uint8_t* m) {
  return m[0] == '-' && m[4] == '-' &&
         ((m[1] == 'l' && (m[2] == 'h' || m[2] == 'z')) || (m[1] == 'p' && m[2] == 'm'));
}

// Folders are separated by FFh or "\" in LZH names.
std::string with_slashes(std::string s) {
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 0xFF || c == '\\') c = '/';
  return s;
}

struct Parsed {
  Member m;
  uint64_t next = 0;  // the next header
};

// The extended headers from `at`, the first of `size` bytes, up to `limit`,
// each ending in the size of the next in `width` bytes (2, or 4 at level
// 3); their bytes in all, or none when they run past it.
std::optional<uint64_t> read_extended(media::Medium& file, uint64_t at, uint64_t size,
                                      uint64_t limit, size_t width, Member* m, std::string* folders,
                                      std::string* name) {
  uint64_t total = 0;
  std::vector<uint8_t> e;
  while (size != 0) {
    if (size < 1 + width || at > limit || limit - at < size ||
        !read_at(file, at, e, static_cast<size_t>(size)))
      return std::nullopt;
    const auto n = static_cast<size_t>(size);
    const std::string data(reinterpret_cast<const char*>(&e[1]), n - 1 - width);
    if (e[0] == 0x01) *name = data;
    if (e[0] == 0x02) *folders = data;
    if (e[0] == 0x40 && data.size() >= 2) m->is_dir = m->is_dir || (e[1] & 0x10);
    at += size;
    total += size;
    size = width == 4 ? get_le32(&e[n - 4]) : get_le16(&e[n - 2]);
  }
  return total;
}

const char* read_header(media::Medium& file, uint64_t at, Parsed* p, bool* end) {
  std::vector<uint8_t> h;
  if (!read_at(file, at, h, 1)) return "the end mark missing";
  *end = h[0] == 0;
  if (*end) return nullptr;
  if (!read_at(file, at, h, kCommonBytes + 2)) return "a header cut off";
  if (!method_like(&h[2])) return "a header of an unknown kind";
  Member& m = p->m;
  m.method.assign(reinterpret_cast<const char*>(&h[2]), 5);
  m.is_dir = m.method == "-lhd-";
  m.packed = get_le32(&h[7]);
  m.size = get_le32(&h[11]);
  const uint8_t level = h[20];
  std::string name, folders;
  uint64_t data_at = 0;
  if (level == 0 || level == 1) {
    const size_t size = h[0];
    std::vector<uint8_t> all;
    if (size < kCommonBytes + 1 || !read_at(file, at, all, size + 2)) return "a header cut off";
    uint8_t sum = 0;
    for (size_t i = 2; i < size + 2; ++i) sum = static_cast<uint8_t>(sum + all[i]);
    if (sum != all[1]) return "a header whose checksum is wrong";
    const size_t n = all[21];
    if (22 + n > size + 2) return "a name past its header";
    name.assign(reinterpret_cast<const char*>(&all[22]), n);
    m.time = get_le16(&all[15]);
    m.date = get_le16(&all[17]);
    m.is_dir = m.is_dir || (all[19] & 0x10);
    data_at = at + size + 2;
    if (level == 1) {
      if (size + 2 < 22 + n + 5) return "a header too short";
      const std::optional<uint64_t> ext =
          read_extended(file, data_at, get_le16(&all[size]), file.length(), 2, &m, &folders, &name);
      if (!ext || *ext > m.packed) return "extended headers past the data";
      data_at += *ext;
      m.packed -= *ext;
    }
  } else if (level == 2) {
    const size_t size = get_le16(&h[0]);
    std::vector<uint8_t> all;
    if (size < 26 || !read_at(file, at, all, size)) return "a header cut off";
    dos_date_time(get_le32(&all[15]), &m.date, &m.time);
    const std::optional<uint64_t> ext =
        read_extended(file, at + 26, get_le16(&all[24]), at + size, 2, &m, &folders, &name);
    if (!ext) return "extended headers past the header";
    data_at = at + size;
  } else if (level == 3) {
    std::vector<uint8_t> all;
    if (get_le16(&h[0]) != 4 || !read_at(file, at, all, kLevel3Bytes)) return "a header cut off";
    const uint64_t size = get_le32(&all[24]);
    if (size < kLevel3Bytes || size > file.length() - at) return "a header cut off";
    dos_date_time(get_le32(&all[15]), &m.date, &m.time);
    const std::optional<uint64_t> ext = read_extended(file, at + kLevel3Bytes, get_le32(&all[28]),
                                                      at + size, 4, &m, &folders, &name);
    if (!ext) return "extended headers past the header";
    data_at = at + size;
  } else {
    return "a header level not known";
  }
  m.path = with_slashes(folders);
  if (!m.path.empty() && m.path.back() != '/') m.path.push_back('/');
  m.path += with_slashes(name);
  m.offset = data_at;
  if (m.offset > file.length() || file.length() - m.offset < m.packed)
    return "a member whose data runs past the end";
  if (m.method == "-lh0-" || m.method == "-lz4-") m.packing = Packing::kStored;
  // The usual methods, decoded by the archive library from the header on.
  if (m.method == "-lh5-" || m.method == "-lh6-" || m.method == "-lh7-") {
    m.packing = Packing::kLibrary;
    m.header = at;
  }
  p->next = m.offset + m.packed;
  return nullptr;
}

}  // namespace

bool lzh_head(const std::string& head) {
  return head.size() >= 7 && head[2] == '-' && head[6] == '-';
}

bool is_lzh(media::Medium& file) {
  std::vector<uint8_t> h;
  return read_at(file, 0, h, kCommonBytes) && h[0] != 0 && method_like(&h[2]) && h[20] <= 3;
}

std::optional<Members> list_lzh(media::Medium& file, std::string* why) {
  auto fail = [&](const char* what) -> std::optional<Members> {
    if (why) *why = std::string("LZH: ") + what;
    return std::nullopt;
  };
  Members out;
  bool end = false;
  for (uint64_t at = 0;;) {
    Parsed p;
    if (const char* bad = read_header(file, at, &p, &end)) {
      // Many archivers leave the end mark out: the file simply ends.
      if (at == file.length() && !out.empty()) break;
      return fail(bad);
    }
    if (end) break;
    if (out.size() >= kMostMembers) return fail("too many members");
    at = p.next;
    out.push_back(std::move(p.m));
  }
  return out;
}

std::optional<std::string> lzh_member_bytes(media::Medium& file, const Member& m, uint64_t limit,
                                            Unpacker* unpacker) {
  if (m.packing != Packing::kLibrary) return std::nullopt;
  const uint64_t want = std::min(limit, m.size);
  if (m.head.size() >= want) return m.head.substr(0, static_cast<size_t>(want));
  return library_lzh_bytes(file, unpacker, m.header, m.offset + m.packed, want);
}

}  // namespace disklore::archives
