#include "dat/zip_members.h"

#include <algorithm>

#include "platform/byte_order.h"

namespace disklore::dat {

namespace {

constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kEntrySignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint64_t kEndBytes = 22;
constexpr uint64_t kEntryBytes = 46;
constexpr uint64_t kLocalBytes = 30;
constexpr uint64_t kMostComment = 0xFFFF;
constexpr uint32_t kDeferred = 0xFFFFFFFF;
// A DAT's archive holds a note or two beside it, not thousands of files.
constexpr uint32_t kMostMembers = 4096;

constexpr const char* kDamaged = "a damaged or cut ZIP file";

}  // namespace

std::optional<std::vector<ZipMember>> zip_members(media::Medium& file, std::string* why) {
  const uint64_t length = file.length();
  const uint64_t tail = std::min(length, kEndBytes + kMostComment);
  std::vector<uint8_t> end(static_cast<size_t>(tail));
  if (tail < kEndBytes || !file.read(length - tail, end.data(), end.size())) {
    *why = kDamaged;
    return std::nullopt;
  }
  // The last end record whose comment runs to the end of the file.
  std::optional<size_t> at;
  for (size_t i = end.size() - kEndBytes + 1; i-- > 0;)
    if (get_le32(&end[i]) == kEndSignature &&
        i + kEndBytes + get_le16(&end[i + 20]) == end.size()) {
      at = i;
      break;
    }
  if (!at) {
    *why = kDamaged;
    return std::nullopt;
  }
  const uint8_t* e = &end[*at];
  const uint32_t count = get_le16(e + 10);
  const uint64_t size = get_le32(e + 12), offset = get_le32(e + 16);
  const uint64_t place = length - tail + *at;
  if (count > kMostMembers || size == kDeferred || offset == kDeferred || offset > place ||
      size > place - offset) {
    *why = size == kDeferred || offset == kDeferred ? "a ZIP64 file, which is not read" : kDamaged;
    return std::nullopt;
  }
  std::vector<uint8_t> dir(static_cast<size_t>(size));
  if (!file.read(offset, dir.data(), dir.size())) {
    *why = kDamaged;
    return std::nullopt;
  }
  std::vector<ZipMember> members;
  members.reserve(count);
  size_t p = 0;
  for (uint32_t k = 0; k < count; ++k) {
    if (dir.size() - p < kEntryBytes || get_le32(&dir[p]) != kEntrySignature) {
      *why = kDamaged;
      return std::nullopt;
    }
    const uint8_t* d = &dir[p];
    const size_t name = get_le16(d + 28), extra = get_le16(d + 30), comment = get_le16(d + 32);
    if (dir.size() - p - kEntryBytes < name + extra + comment) {
      *why = kDamaged;
      return std::nullopt;
    }
    ZipMember m;
    m.name.assign(reinterpret_cast<const char*>(d + kEntryBytes), name);
    m.flags = get_le16(d + 8);
    m.method = get_le16(d + 10);
    m.crc = get_le32(d + 16);
    m.compressed = get_le32(d + 20);
    m.uncompressed = get_le32(d + 24);
    m.local_header = get_le32(d + 42);
    m.directory = !m.name.empty() && (m.name.back() == '/' || m.name.back() == '\\');
    if (m.compressed == kDeferred || m.uncompressed == kDeferred || m.local_header == kDeferred) {
      *why = "a ZIP64 file, which is not read";
      return std::nullopt;
    }
    members.push_back(std::move(m));
    p += kEntryBytes + name + extra + comment;
  }
  return members;
}

std::optional<uint64_t> zip_data_offset(media::Medium& file, const ZipMember& m) {
  uint8_t h[kLocalBytes];
  if (m.local_header > file.length() || file.length() - m.local_header < kLocalBytes ||
      !file.read(m.local_header, h, sizeof h) || get_le32(h) != kLocalSignature)
    return std::nullopt;
  const uint64_t at = m.local_header + kLocalBytes + get_le16(h + 26) + get_le16(h + 28);
  if (at > file.length()) return std::nullopt;
  return at;
}

}  // namespace disklore::dat
