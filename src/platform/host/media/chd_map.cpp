#include "platform/host/media/chd_map.h"

#include <array>

#include "platform/byte_order.h"
#include "platform/host/media/chd_huffman.h"

namespace disklore::media {

namespace {

constexpr size_t kHeadBytes = 16;
constexpr size_t kEntryBytes = 12;
// The map's data is a few bits a hunk; more than this is a lie.
constexpr uint64_t kMaxBitsPerHunk = 160;

enum : uint32_t {
  kRleSmall = 7,
  kRleLarge = 8,
  kSelf0 = 9,
  kSelf1 = 10,
  kParentSelf = 11,
  kParent0 = 12,
  kParent1 = 13,
};

constexpr std::array<uint16_t, 256> make_crc_table() {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = static_cast<uint16_t>(c);
  }
  return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = make_crc_table();

uint64_t be(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

std::vector<ChdHunk> fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return {};
}

std::vector<ChdHunk> read_plain_map(Medium& file, const ChdMapLayout& l, std::string* why) {
  const uint64_t bytes = uint64_t{l.hunks} * 4;
  if (l.offset > file.length() || bytes > file.length() - l.offset)
    return fail(why, "the CHD's map lies past the end of the file");
  std::vector<uint8_t> raw(static_cast<size_t>(bytes));
  if (!file.read(l.offset, raw.data(), raw.size()))
    return fail(why, "the CHD's map lies past the end of the file");
  std::vector<ChdHunk> map(l.hunks);
  for (size_t i = 0; i < map.size(); ++i) {
    const uint64_t at = uint64_t{get_be32(raw.data() + 4 * i)} * l.hunk_bytes;
    map[i].kind = at == 0 ? HunkKind::kZeros : HunkKind::kRaw;
    map[i].offset = at;
    map[i].length = l.hunk_bytes;
  }
  return map;
}

// Each of `hunks` hunks' compression type, its runs spelt out. The map
// grows only as its bits are read, so that a map that lies about the
// number of hunks ends where its bits do.
bool read_types(BitReader& bits, uint32_t hunks, std::vector<ChdHunk>* map) {
  HuffmanCode code(16, 8);
  if (!code.read_run_length(bits)) return false;
  uint32_t last = 0;
  uint32_t repeat = 0;
  while (map->size() < hunks) {
    if (repeat > 0) {
      map->push_back(ChdHunk{static_cast<HunkKind>(last)});
      --repeat;
      continue;
    }
    const int v = code.decode(bits);
    if (v < 0 || bits.overrun()) return false;
    if (v == kRleSmall || v == kRleLarge) {
      const int a = code.decode(bits);
      const int b = v == kRleLarge ? code.decode(bits) : 0;
      if (a < 0 || b < 0) return false;
      repeat = v == kRleSmall ? 2 + static_cast<uint32_t>(a)
                              : 2 + 16 + (static_cast<uint32_t>(a) << 4) + static_cast<uint32_t>(b);
    } else {
      last = static_cast<uint32_t>(v);
    }
    map->push_back(ChdHunk{static_cast<HunkKind>(last)});
  }
  return !bits.overrun();
}

struct Widths {
  int length;
  int self;
  int parent;
};

// Each hunk's fields, by its type; false for a type no map holds.
bool read_fields(BitReader& bits, const ChdMapLayout& l, uint64_t first, Widths w,
                 std::vector<ChdHunk>* map) {
  uint64_t next = first;
  uint64_t last_self = 0;
  uint64_t last_parent = 0;
  const uint64_t units_a_hunk = l.hunk_bytes / l.unit_bytes;
  for (size_t i = 0; i < map->size(); ++i) {
    ChdHunk& h = (*map)[i];
    const auto type = static_cast<uint32_t>(h.kind);
    h.offset = next;
    switch (type) {
      case 0:
      case 1:
      case 2:
      case 3:
        h.length = bits.read(w.length);
        next += h.length;
        h.crc = static_cast<uint16_t>(bits.read(16));
        break;
      case static_cast<uint32_t>(HunkKind::kPlain):
        h.length = l.hunk_bytes;
        next += h.length;
        h.crc = static_cast<uint16_t>(bits.read(16));
        break;
      case static_cast<uint32_t>(HunkKind::kSelf):
        h.offset = last_self = bits.read(w.self);
        break;
      case static_cast<uint32_t>(HunkKind::kParent):
        h.offset = last_parent = bits.read(w.parent);
        break;
      case kSelf1:
        ++last_self;
        [[fallthrough]];
      case kSelf0:
        h.kind = HunkKind::kSelf;
        h.offset = last_self;
        break;
      case kParentSelf:
        h.kind = HunkKind::kParent;
        h.offset = last_parent = uint64_t{i} * l.hunk_bytes / l.unit_bytes;
        break;
      case kParent1:
        last_parent += units_a_hunk;
        [[fallthrough]];
      case kParent0:
        h.kind = HunkKind::kParent;
        h.offset = last_parent;
        break;
      default:
        return false;
    }
  }
  return !bits.overrun();
}

// The CRC of the map as 12 bytes a hunk.
uint16_t map_crc(const std::vector<ChdHunk>& map) {
  uint16_t crc = 0xFFFF;
  for (const ChdHunk& h : map) {
    std::array<uint8_t, kEntryBytes> e{};
    e[0] = static_cast<uint8_t>(h.kind);
    for (int k = 0; k < 3; ++k) e[1 + k] = static_cast<uint8_t>(h.length >> (8 * (2 - k)));
    for (int k = 0; k < 6; ++k) e[4 + k] = static_cast<uint8_t>(h.offset >> (8 * (5 - k)));
    e[10] = static_cast<uint8_t>(h.crc >> 8);
    e[11] = static_cast<uint8_t>(h.crc);
    crc = chd_crc16(e.data(), e.size(), crc);
  }
  return crc;
}

}  // namespace

uint16_t chd_crc16(const uint8_t* p, size_t n, uint16_t crc) {
  for (size_t i = 0; i < n; ++i)
    crc = static_cast<uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ p[i]) & 0xFF]);
  return crc;
}

std::vector<ChdHunk> read_chd_map(Medium& file, const ChdMapLayout& l, std::string* why) {
  if (!l.compressed) return read_plain_map(file, l, why);
  uint8_t head[kHeadBytes];
  if (!file.read(l.offset, head, sizeof head))
    return fail(why, "the CHD's map lies past the end of the file");
  const uint64_t bytes = get_be32(head);
  const uint64_t first = be(head + 4, 6);
  const uint16_t crc = static_cast<uint16_t>(be(head + 10, 2));
  const Widths w{head[12], head[13], head[14]};
  if (w.length > 32 || w.self > 32 || w.parent > 32 ||
      bytes > (uint64_t{l.hunks} * kMaxBitsPerHunk + 1024) / 8)
    return fail(why, "the CHD's map is damaged");
  if (bytes > file.length() - l.offset - kHeadBytes)
    return fail(why, "the CHD's map lies past the end of the file");
  std::vector<uint8_t> packed(static_cast<size_t>(bytes));
  if (!file.read(l.offset + kHeadBytes, packed.data(), packed.size()))
    return fail(why, "the CHD's map lies past the end of the file");
  BitReader bits(packed.data(), packed.size());
  std::vector<ChdHunk> map;
  if (!read_types(bits, l.hunks, &map) || !read_fields(bits, l, first, w, &map))
    return fail(why, "the CHD's map is damaged");
  if (map_crc(map) != crc) return fail(why, "the CHD's map fails its check");
  return map;
}

}  // namespace disklore::media
