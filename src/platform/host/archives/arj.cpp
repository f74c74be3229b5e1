#include "platform/host/archives/arj.h"

#include <zlib.h>

#include "platform/byte_order.h"
#include "platform/host/archives/arj_decode.h"
#include "platform/host/archives/header_read.h"

namespace disklore::archives {

namespace {

constexpr size_t kMostBasicHeader = 2600;
constexpr size_t kFixedPart = 30;
constexpr uint8_t kHostUnix = 2, kHostNext = 8;

struct Header {
  std::vector<uint8_t> basic;
  uint64_t data_at = 0;  // after the extended headers
};

uint32_t crc32_of(const std::vector<uint8_t>& b) {
  return static_cast<uint32_t>(crc32(0L, b.data(), static_cast<uInt>(b.size())));
}

// The header at `at`; `*end` when it is the end mark. Null or a reason.
const char* read_header(media::Medium& file, uint64_t at, Header* h, bool* end) {
  std::vector<uint8_t> id, crc, ext;
  if (!read_at(file, at, id, 4) || id[0] != 0x60 || id[1] != 0xEA) return "a header not there";
  const size_t size = get_le16(&id[2]);
  *end = size == 0;
  if (*end) return nullptr;
  if (size > kMostBasicHeader || size < kFixedPart) return "a header of a wrong size";
  if (!read_at(file, at + 4, h->basic, size) || !read_at(file, at + 4 + size, crc, 4))
    return "a header cut off";
  if (get_le32(crc.data()) != crc32_of(h->basic)) return "a header whose CRC is wrong";
  if (h->basic[0] < kFixedPart || h->basic[0] > size) return "a header of a wrong size";
  uint64_t p = at + 4 + size + 4;
  for (;;) {
    if (!read_at(file, p, ext, 2)) return "an extended header cut off";
    const size_t n = get_le16(ext.data());
    p += 2;
    if (n == 0) break;
    if (p > file.length() || file.length() - p < n + 4) return "an extended header cut off";
    p += n + 4;
  }
  h->data_at = p;
  return nullptr;
}

// The name and the comment that follow the fixed part.
std::string name_of(const std::vector<uint8_t>& basic) {
  std::string out;
  for (size_t i = basic[0]; i < basic.size() && basic[i] != 0; ++i)
    out.push_back(static_cast<char>(basic[i]));
  return out;
}

}  // namespace

bool arj_head(const std::string& head) {
  return head.size() >= 2 && static_cast<uint8_t>(head[0]) == 0x60 &&
         static_cast<uint8_t>(head[1]) == 0xEA;
}

bool is_arj(media::Medium& file) {
  Header h;
  bool end = false;
  return read_header(file, 0, &h, &end) == nullptr && !end && h.basic[6] == 2;
}

std::optional<Members> list_arj(media::Medium& file, std::string* why) {
  auto fail = [&](const char* what) -> std::optional<Members> {
    if (why) *why = std::string("ARJ: ") + what;
    return std::nullopt;
  };
  Header h;
  bool end = false;
  if (const char* bad = read_header(file, 0, &h, &end)) return fail(bad);
  if (end || h.basic[6] != 2) return fail("no main header");
  Members out;
  for (uint64_t at = h.data_at;;) {
    if (const char* bad = read_header(file, at, &h, &end)) return fail(bad);
    if (end) break;
    if (out.size() >= kMostMembers) return fail("too many members");
    const uint8_t* b = h.basic.data();
    Member m;
    m.path = name_of(h.basic);
    // Archives made on UNIX or NeXT keep the time in seconds since 1970.
    if (b[3] == kHostUnix || b[3] == kHostNext) {
      dos_date_time(get_le32(b + 8), &m.date, &m.time);
    } else {
      m.time = get_le16(b + 8);
      m.date = get_le16(b + 10);
    }
    m.packed = get_le32(b + 12);
    m.size = get_le32(b + 16);
    m.is_dir = b[6] == 3;
    m.encrypted = b[4] & 0x01;
    m.method = "method " + std::to_string(b[5]);
    m.offset = h.data_at;
    if (m.offset > file.length() || file.length() - m.offset < m.packed)
      return fail("a member whose data runs past the end");
    m.crc = get_le32(b + 20);
    if (!m.encrypted && b[5] == 0) m.packing = Packing::kStored;
    if (!m.encrypted && b[5] >= 1 && b[5] <= 4) {
      m.packing = Packing::kOwn;
      m.index = b[5];
    }
    at = m.offset + m.packed;
    // The volume label is no member; so is a file continued from a volume
    // before (it was listed there).
    if (b[6] != 4 && !(b[4] & 0x08)) out.push_back(std::move(m));
  }
  return out;
}

std::optional<std::string> arj_member_bytes(media::Medium& file, const Member& m, uint64_t limit) {
  if (m.packing != Packing::kOwn) return std::nullopt;
  return arj_decode(static_cast<int>(m.index), file, m.offset, m.packed, m.size, m.crc, limit);
}

}  // namespace disklore::archives
