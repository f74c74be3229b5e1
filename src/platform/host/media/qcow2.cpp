#include "platform/host/media/qcow2.h"
#include "platform/byte_order.h"
#include "platform/host/media/blocked_medium.h"
#include "platform/host/media/inflating_blocks.h"
#include "platform/host/media/map_entries.h"
#include "platform/host/media/table_cache.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace disklore::media {
namespace {

constexpr uint8_t kMagic[4] = {'Q', 'F', 'I', 0xFB};
constexpr size_t kV2HeaderBytes = 72;
constexpr size_t kV3HeaderBytes = 104;
constexpr uint32_t kMinClusterBits = 9;
constexpr uint32_t kMaxClusterBits = 21;
constexpr uint64_t kDirty = 1u << 0;
constexpr uint64_t kCorrupt = 1u << 1;
constexpr uint64_t kExternalData = 1u << 2;
constexpr uint64_t kCompressionType = 1u << 3;
constexpr uint64_t kExtendedL2 = 1u << 4;
constexpr uint64_t kOffsetMask = 0x00FFFFFFFFFFFE00ull;
constexpr uint64_t kCompressed = 1ull << 62;
constexpr uint64_t kZeroCluster = 1;
// The L2 tables kept at once, in bytes (one at least, whatever its size).
constexpr size_t kTableCacheBytes = 4u << 20;
// The compressed clusters kept inflated in part at once, in bytes (one at
// least, whatever its size).
constexpr size_t kInflatingBytes = 2u << 20;

struct Header {
  uint32_t version = 0;
  uint64_t backing_offset = 0;
  uint32_t cluster_bits = 0;
  uint64_t size = 0;
  uint32_t encryption = 0;
  uint32_t l1_size = 0;
  uint64_t l1_offset = 0;
  uint64_t incompatible = 0;
  uint32_t header_length = 0;
};

Header decode_header(const uint8_t* h) {
  Header r;
  r.version = get_be32(h + 0x04);
  r.backing_offset = get_be64(h + 0x08);
  r.cluster_bits = get_be32(h + 0x14);
  r.size = get_be64(h + 0x18);
  r.encryption = get_be32(h + 0x20);
  r.l1_size = get_be32(h + 0x24);
  r.l1_offset = get_be64(h + 0x28);
  if (r.version >= 3) {
    r.incompatible = get_be64(h + 0x48);
    r.header_length = get_be32(h + 0x64);
  }
  return r;
}

// Why the image with header `h` cannot be read, or "" when it can.
std::string check_header(const Header& h) {
  if (h.version != 2 && h.version != 3)
    return "a qcow2 image of a version this program does not know";
  if (h.version == 3 && h.header_length < kV3HeaderBytes) return "a damaged qcow2 header";
  if (h.incompatible & kExternalData) return "a qcow2 image whose data is in another file";
  if (h.incompatible & kCompressionType) return "a qcow2 image compressed with zstd";
  if (h.incompatible & ~(kDirty | kCorrupt | kExtendedL2))
    return "a qcow2 image that uses features this program does not know";
  if (h.encryption != 0) return "an encrypted qcow2 image";
  if (h.backing_offset != 0) return "a qcow2 image that needs its backing file";
  if (h.cluster_bits < kMinClusterBits || h.cluster_bits > kMaxClusterBits)
    return "a damaged qcow2 header";
  // 32 subclusters of at least 512 bytes each.
  if ((h.incompatible & kExtendedL2) && h.cluster_bits < 14) return "a damaged qcow2 header";
  return "";
}

// What a guest unit is in the file: zeros, plain data, a compressed
// cluster, or nothing that can be read.
enum class Kind { kZeros, kData, kPacked, kUnreadable };
struct Place {
  Kind kind;
  uint64_t at = 0;
};

// The disk in units of a cluster, or of a subcluster with extended L2
// entries.
class Qcow2Medium : public BlockedMedium {
 public:
  Qcow2Medium(std::unique_ptr<Medium> file, const Header& h)
      : BlockedMedium(std::move(file), h.size,
                      (h.incompatible & kExtendedL2) ? (uint64_t{1} << h.cluster_bits) / 32
                                                     : uint64_t{1} << h.cluster_bits),
        cluster_bits_(h.cluster_bits),
        cluster_bytes_(uint64_t{1} << h.cluster_bits),
        extended_((h.incompatible & kExtendedL2) != 0),
        zero_flag_(h.version >= 3 && !extended_),
        l2_bits_(h.cluster_bits - (extended_ ? 4 : 3)),
        inflating_(static_cast<size_t>(cluster_bytes_), kInflatingBytes) {
    load_l1(h);
  }

 private:
  bool read_piece(uint64_t unit, uint64_t within, uint8_t* out, size_t n) override {
    const uint64_t offset = unit * block_bytes() + within;
    const Place p = place(offset);
    switch (p.kind) {
      case Kind::kZeros:
        std::memset(out, 0, n);
        return true;
      case Kind::kData:  // pieces that lie one after the other in the file are read at once
        return read_joined(p.at, out, n);
      case Kind::kPacked:
        return read_compressed(p.at, offset & (cluster_bytes_ - 1), out, n);
      case Kind::kUnreadable:
        return false;
    }
    return false;
  }

  // The L1 table, as much of it as the disk needs and the file holds.
  void load_l1(const Header& h) {
    const uint32_t span_bits = cluster_bits_ + l2_bits_;
    const uint64_t needed =
        (h.size >> span_bits) + ((h.size & ((uint64_t{1} << span_bits) - 1)) != 0);
    if (!read_map_entries(file(), h.l1_offset, std::min(needed, uint64_t{h.l1_size}),
                          ByteOrder::kBig, &l1_))
      return;
    for (uint64_t& entry : l1_) entry &= kOffsetMask;
  }

  // The L2 table at `offset`, for L1 entry `index`; none when it cannot be read.
  const std::vector<uint64_t>* table(uint64_t index, uint64_t offset) {
    if (const std::vector<uint64_t>* kept = tables_.find(index)) return kept;
    if (offset & (cluster_bytes_ - 1)) return nullptr;  // a table is a whole cluster
    if (offset > file().length() || cluster_bytes_ > file().length() - offset) return nullptr;
    std::vector<uint8_t> raw(static_cast<size_t>(cluster_bytes_));
    if (!file().read(offset, raw.data(), raw.size())) return nullptr;
    std::vector<uint64_t> t(raw.size() / 8);
    for (size_t i = 0; i < t.size(); ++i) t[i] = get_be64(raw.data() + 8 * i);
    return tables_.keep(index, std::move(t));
  }

  // Where the unit (cluster, or subcluster with extended L2 entries) that
  // holds guest `offset` lies: for data, the file's byte of `offset`; for a
  // compressed cluster, its L2 entry.
  Place place(uint64_t offset) {
    const uint64_t index = offset >> (cluster_bits_ + l2_bits_);
    if (index >= l1_.size()) return {Kind::kUnreadable};  // the L1 table is past the file's end
    if (l1_[static_cast<size_t>(index)] == 0) return {Kind::kZeros};
    const std::vector<uint64_t>* t = table(index, l1_[static_cast<size_t>(index)]);
    if (!t) return {Kind::kUnreadable};
    const size_t slot =
        static_cast<size_t>((offset >> cluster_bits_) & ((uint64_t{1} << l2_bits_) - 1));
    const uint64_t entry = (*t)[extended_ ? 2 * slot : slot];
    if (entry & kCompressed) return {Kind::kPacked, entry};
    const uint64_t within = offset & (cluster_bytes_ - 1);
    const uint64_t host = entry & kOffsetMask;
    if (extended_) {
      const uint64_t bitmap = (*t)[2 * slot + 1];
      const uint32_t sub = static_cast<uint32_t>(within / block_bytes());
      if ((bitmap >> (32 + sub)) & 1 || !((bitmap >> sub) & 1)) return {Kind::kZeros};
    } else if ((zero_flag_ && (entry & kZeroCluster)) || host == 0) {
      return {Kind::kZeros};
    }
    if (host == 0 || (host & (cluster_bytes_ - 1))) return {Kind::kUnreadable};  // nowhere, askew
    return {Kind::kData, host + within};
  }

  // Reads from the compressed cluster of L2 entry `entry`, inflated as
  // far as this read needs (and every read before it of the same cluster,
  // while it is kept). The last one in the file may end before its last
  // sector does.
  bool read_compressed(uint64_t entry, uint64_t within, uint8_t* out, size_t n) {
    const uint32_t shift = 62 - (cluster_bits_ - 8);
    const uint64_t at = entry & ((uint64_t{1} << shift) - 1);
    const uint64_t sectors = ((entry >> shift) & ((uint64_t{1} << (cluster_bits_ - 8)) - 1)) + 1;
    return inflating_.read(file(), at, sectors * 512 - (at & 511), within, out, n);
  }

  uint32_t cluster_bits_;
  uint64_t cluster_bytes_;
  bool extended_;
  bool zero_flag_;
  uint32_t l2_bits_;
  std::vector<uint64_t> l1_;
  TableCache<uint64_t> tables_{kTableCacheBytes};
  InflatingBlocks inflating_;
};

}  // namespace

bool is_qcow2(Medium& file) {
  uint8_t head[4];
  return file.read(0, head, sizeof head) && std::memcmp(head, kMagic, sizeof head) == 0;
}

std::unique_ptr<Medium> open_qcow2(std::unique_ptr<Medium> file, std::string* why) {
  if (!is_qcow2(*file)) {
    *why = "not a qcow2 image";
    return nullptr;
  }
  uint8_t raw[kV3HeaderBytes] = {};
  const size_t have = static_cast<size_t>(std::min<uint64_t>(sizeof raw, file->length()));
  if (!file->read(0, raw, have) || have < kV2HeaderBytes) {
    *why = "a damaged qcow2 header";
    return nullptr;
  }
  const Header h = decode_header(raw);
  if (h.version >= 3 && have < kV3HeaderBytes) {
    *why = "a damaged qcow2 header";
    return nullptr;
  }
  if (std::string bad = check_header(h); !bad.empty()) {
    *why = bad;
    return nullptr;
  }
  return std::make_unique<Qcow2Medium>(std::move(file), h);
}

}  // namespace disklore::media
