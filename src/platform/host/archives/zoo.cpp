#include "platform/host/archives/zoo.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/host/archives/header_read.h"

namespace disklore::archives {

namespace {

constexpr uint32_t kTag = 0xFDC4A7DC;
constexpr size_t kArchiveHeader = 34;
constexpr size_t kEntryBytes = 51;
constexpr size_t kLongPart = 58;

std::optional<uint32_t> first_entry(media::Medium& file) {
  std::vector<uint8_t> h;
  if (!read_at(file, 0, h, kArchiveHeader) || get_le32(&h[20]) != kTag) return std::nullopt;
  const uint32_t start = get_le32(&h[24]);
  if (static_cast<uint32_t>(start + get_le32(&h[28])) != 0) return std::nullopt;
  return start;
}

std::string field(const uint8_t* p, size_t n) {
  const void* nul = std::memchr(p, 0, n);
  return std::string(reinterpret_cast<const char*>(p),
                     nul ? static_cast<const uint8_t*>(nul) - p : n);
}

// The long name and the folder of a type-2 entry at `at`, when it has them.
void read_long_part(media::Medium& file, uint64_t at, Member* m) {
  std::vector<uint8_t> v;
  if (!read_at(file, at, v, kLongPart)) return;
  const size_t name = v[56], folder = v[57];
  if (get_le16(&v[51]) < name + folder + 2 || !read_at(file, at, v, kLongPart + name + folder))
    return;
  std::string dir = field(&v[kLongPart + name], folder);
  if (name) m->path = field(&v[kLongPart], name);
  if (!dir.empty()) m->path = dir + (dir.back() == '/' ? "" : "/") + m->path;
}

}  // namespace

bool zoo_head(const std::string& head) {
  return head.compare(0, 4, "ZOO ") == 0;
}

bool is_zoo(media::Medium& file) {
  return first_entry(file).has_value();
}

std::optional<Members> list_zoo(media::Medium& file, std::string* why) {
  auto fail = [&](const char* what) -> std::optional<Members> {
    if (why) *why = std::string("ZOO: ") + what;
    return std::nullopt;
  };
  const std::optional<uint32_t> first = first_entry(file);
  if (!first) return fail("no archive header");
  Members out;
  std::vector<uint8_t> e;
  for (uint64_t at = *first;;) {
    if (!read_at(file, at, e, kEntryBytes) || get_le32(e.data()) != kTag)
      return fail("an entry not there");
    const uint64_t next = get_le32(&e[6]);
    if (next == 0) break;
    // Entries are written one after another: one that leads back is a loop.
    if (next <= at) return fail("entries that lead back");
    if (out.size() >= kMostMembers) return fail("too many members");
    Member m;
    m.offset = get_le32(&e[10]);
    m.date = get_le16(&e[14]);
    m.time = get_le16(&e[16]);
    m.size = get_le32(&e[20]);
    m.packed = get_le32(&e[24]);
    m.method = e[5] == 0 ? "stored" : e[5] == 1 ? "LZW" : e[5] == 2 ? "LZH" : "unknown";
    m.path = field(&e[38], 13);
    if (e[4] == 2) read_long_part(file, at, &m);
    if (m.offset > file.length() || file.length() - m.offset < m.packed)
      return fail("a member whose data runs past the end");
    if (e[5] == 0) m.packing = Packing::kStored;
    if (e[30] != 1) out.push_back(std::move(m));
    at = next;
  }
  return out;
}

}  // namespace disklore::archives
