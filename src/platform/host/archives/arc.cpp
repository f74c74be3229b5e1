#include "platform/host/archives/arc.h"

#include <cstring>

#include "platform/byte_order.h"
#include "platform/host/archives/header_read.h"

namespace disklore::archives {

namespace {

constexpr size_t kHeaderBytes = 29;
constexpr size_t kOldHeaderBytes = 25;
constexpr int kMostFolderDepth = 8;

bool name_ended(const std::vector<uint8_t>& h) {
  return std::memchr(&h[2], 0, 13) != nullptr;
}

const char* method_name(uint8_t m) {
  static const char* const names[] = {"end",      "stored",   "stored",   "packed",
                                      "squeezed", "crunched", "crunched", "crunched",
                                      "crunched", "squashed", "crushed",  "distilled"};
  return m < 12 ? names[m] : "unknown";
}

// The members between `at` and `end`, with `prefix` before their names.
const char* read_range(media::Medium& file, uint64_t at, uint64_t end, const std::string& prefix,
                       int depth, Members* out) {
  std::vector<uint8_t> h;
  while (at < end) {
    if (!read_at(file, at, h, 2) || h[0] != 0x1A) return "a header not there";
    const uint8_t method = h[1];
    if (method == 0 || method == 31) return nullptr;
    const size_t bytes = method == 1 ? kOldHeaderBytes : kHeaderBytes;
    if (end - at < bytes || !read_at(file, at, h, bytes)) return "a header cut off";
    if (!name_ended(h)) return "a name not ended";
    const uint64_t packed = get_le32(&h[15]);
    const uint64_t data = at + bytes;
    if (end - data < packed) return "a member whose data runs past the end";
    at = data + packed;
    if (method >= 20 && method < 30) continue;
    if (method > 31) return "a header of an unknown kind";
    if (out->size() >= kMostMembers) return "too many members";
    Member m;
    m.path = prefix + reinterpret_cast<const char*>(&h[2]);
    m.date = get_le16(&h[19]);
    m.time = get_le16(&h[21]);
    m.packed = packed;
    m.size = method == 1 ? packed : get_le32(&h[25]);
    m.offset = data;
    m.method = method == 30 ? "folder" : method_name(method);
    m.is_dir = method == 30;
    if (method == 1 || method == 2) m.packing = Packing::kStored;
    const std::string inside = m.path + "/";
    out->push_back(std::move(m));
    if (method == 30) {
      if (depth >= kMostFolderDepth) return "folders nested too deep";
      if (const char* bad = read_range(file, data, data + packed, inside, depth + 1, out))
        return bad;
    }
  }
  return at == end ? nullptr : "the end mark missing";
}

}  // namespace

bool arc_head(const std::string& head) {
  return head.size() >= 2 && head[0] == 0x1A && head[1] != 0 && static_cast<uint8_t>(head[1]) <= 30;
}

bool is_arc(media::Medium& file) {
  std::vector<uint8_t> h;
  if (!read_at(file, 0, h, kHeaderBytes) || h[0] != 0x1A || h[1] == 0 || h[1] > 30 ||
      (h[1] > 11 && h[1] < 20) || !name_ended(h) || h[2] == 0)
    return false;
  return true;
}

std::optional<Members> list_arc(media::Medium& file, std::string* why) {
  Members out;
  if (const char* bad = read_range(file, 0, file.length(), "", 0, &out)) {
    if (why) *why = std::string("ARC: ") + bad;
    return std::nullopt;
  }
  return out;
}

}  // namespace disklore::archives
