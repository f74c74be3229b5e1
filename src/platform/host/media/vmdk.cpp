#include "platform/host/media/vmdk.h"
#include "platform/byte_order.h"
#include "platform/host/media/blocked_medium.h"
#include "platform/host/media/inflated_block.h"
#include "platform/host/media/map_entries.h"
#include "platform/host/media/table_cache.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace disklore::media {
namespace {

constexpr uint64_t kSector = 512;
constexpr uint64_t kGdAtEnd = ~uint64_t{0};
constexpr uint32_t kMarkerFooter = 3;
constexpr uint32_t kMarkerEndOfStream = 0;
constexpr uint16_t kCompressNone = 0;
constexpr uint16_t kCompressDeflate = 1;
constexpr uint32_t kFlagMarkers = 1u << 17;
// Grains above 2 MB (4096 sectors) and tables above 4096 entries are no
// variant any writer makes; refusing them bounds every buffer.
constexpr uint64_t kMaxGrainSectors = 4096;
constexpr uint32_t kMaxGtes = 4096;
// The grain tables kept at once, in bytes: 2048 tables of 512 entries.
constexpr size_t kTableCacheBytes = 4u << 20;
// The embedded descriptor looked at, at most.
constexpr uint64_t kMaxDescriptorBytes = 64u << 10;
constexpr std::string_view kDescriptorLine = "# Disk DescriptorFile";

struct Header {
  uint32_t version = 0;
  uint32_t flags = 0;
  uint64_t capacity = 0;  // sectors
  uint64_t grain_sectors = 0;
  uint64_t descriptor_offset = 0;  // sectors
  uint64_t descriptor_size = 0;    // sectors
  uint32_t gtes = 0;               // entries per grain table
  uint64_t gd_offset = 0;          // sectors
  uint16_t compression = 0;
};

Header decode_header(const uint8_t* h) {
  Header r;
  r.version = get_le32(h + 0x04);
  r.flags = get_le32(h + 0x08);
  r.capacity = get_le64(h + 0x0C);
  r.grain_sectors = get_le64(h + 0x14);
  r.descriptor_offset = get_le64(h + 0x1C);
  r.descriptor_size = get_le64(h + 0x24);
  r.gtes = get_le32(h + 0x2C);
  r.gd_offset = get_le64(h + 0x38);
  r.compression = get_le16(h + 0x4D);
  return r;
}

bool is_header(const uint8_t* h) {
  return std::memcmp(h, "KDMV", 4) == 0;
}

// Why `h` cannot be read, or "" when it can.
std::string check_header(const Header& h) {
  if (h.version < 1 || h.version > 3) return "a VMDK of a version this program does not know";
  if (h.compression != kCompressNone && h.compression != kCompressDeflate)
    return "a VMDK compressed in a way this program does not know";
  if (h.grain_sectors < 1 || h.grain_sectors > kMaxGrainSectors || h.gtes < 1 ||
      h.gtes > kMaxGtes || h.capacity > UINT64_MAX / kSector)
    return "a damaged VMDK header";
  return "";
}

bool read_marker(Medium& file, uint64_t offset, uint64_t* count, uint32_t* size, uint32_t* type) {
  uint8_t m[16];
  if (!file.read(offset, m, sizeof m)) return false;
  *count = get_le64(m);
  *size = get_le32(m + 8);
  *type = get_le32(m + 12);
  return true;
}

// The header a stream-optimised file keeps in its footer: the sector
// before the end-of-stream marker, after the footer's own marker.
bool read_footer(Medium& file, uint8_t* header) {
  const uint64_t sectors = file.length() / kSector;
  if (sectors < 4) return false;
  uint64_t count;
  uint32_t size, type;
  if (!read_marker(file, (sectors - 3) * kSector, &count, &size, &type) || count != 1 ||
      size != 0 || type != kMarkerFooter)
    return false;
  if (!read_marker(file, (sectors - 1) * kSector, &count, &size, &type) || count != 0 ||
      size != 0 || type != kMarkerEndOfStream)
    return false;
  return file.read((sectors - 2) * kSector, header, kSector) && is_header(header);
}

// Whether the embedded descriptor names a parent disk: a parentCID other
// than ffffffff, which stands for none.
bool needs_parent(Medium& file, const Header& h) {
  if (h.descriptor_offset == 0 || h.descriptor_size == 0) return false;
  if (h.descriptor_offset > file.length() / kSector) return false;
  const uint64_t at = h.descriptor_offset * kSector;
  const uint64_t bytes = std::min({h.descriptor_size, kMaxDescriptorBytes / kSector}) * kSector;
  std::string text(static_cast<size_t>(std::min(bytes, file.length() - at)), '\0');
  if (!file.read(at, text.data(), text.size())) return false;
  size_t line = 0;
  while (line < text.size()) {
    size_t end = text.find('\n', line);
    if (end == std::string::npos) end = text.size();
    std::string_view l(text.data() + line, end - line);
    if (l.substr(0, 10) == "parentCID=") {
      std::string value(l.substr(10));
      while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
      std::transform(value.begin(), value.end(), value.begin(),
                     [](char c) { return static_cast<char>(c | 0x20); });
      return value != "ffffffff";
    }
    line = end + 1;
  }
  return false;
}

// A grain whose table cannot be read (no grain table entry is this large).
constexpr uint64_t kUnreadable = ~uint64_t{0};

class VmdkMedium : public BlockedMedium {
 public:
  VmdkMedium(std::unique_ptr<Medium> file, const Header& h)
      : BlockedMedium(std::move(file), h.capacity * kSector, h.grain_sectors * kSector),
        gtes_(h.gtes),
        compressed_(h.compression == kCompressDeflate),
        markers_((h.flags & kFlagMarkers) != 0) {
    load_directory(h);
  }

 private:
  bool read_piece(uint64_t grain, uint64_t within, uint8_t* out, size_t n) override {
    const uint64_t sector = grain_sector(grain);
    if (sector == kUnreadable) return false;
    if (sector <= 1) {  // never written, or zeroed
      std::memset(out, 0, n);
      return true;
    }
    // Grains that lie one after the other in the file are read at once.
    if (!compressed_) return read_joined(sector * kSector + within, out, n);
    return inflate_at(sector * kSector) && inflated_.copy(within, out, n);
  }

  // The grain directory, as much of it as the disk needs and the file holds.
  void load_directory(const Header& h) {
    const uint64_t span = h.grain_sectors * h.gtes;
    const uint64_t needed = h.capacity / span + (h.capacity % span != 0);
    if (h.gd_offset == 0 || h.gd_offset >= file().length() / kSector) return;
    (void)read_map_entries(file(), h.gd_offset * kSector, needed, ByteOrder::kLittle, &gd_);
  }

  // The grain table of directory entry `index`; none when it cannot be read.
  const std::vector<uint32_t>* table(uint64_t index) {
    if (const std::vector<uint32_t>* kept = tables_.find(index)) return kept;
    const uint64_t at = uint64_t{gd_[static_cast<size_t>(index)]} * kSector;
    std::vector<uint8_t> raw(size_t{gtes_} * 4);
    if (!file().read(at, raw.data(), raw.size())) return nullptr;
    std::vector<uint32_t> t(gtes_);
    for (size_t i = 0; i < t.size(); ++i) t[i] = get_le32(raw.data() + 4 * i);
    return tables_.keep(index, std::move(t));
  }

  // The sector where `grain` starts in the file: 0 never written, 1
  // zeroed, kUnreadable when its table cannot be read.
  uint64_t grain_sector(uint64_t grain) {
    const uint64_t index = grain / gtes_;
    if (index >= gd_.size()) return kUnreadable;  // the directory is past the file's end
    if (gd_[static_cast<size_t>(index)] == 0) return 0;
    const std::vector<uint32_t>* t = table(index);
    if (!t) return kUnreadable;
    return (*t)[static_cast<size_t>(grain % gtes_)];
  }

  // Inflates the compressed grain at byte `at` of the file, unless it is
  // the one inflated last.
  bool inflate_at(uint64_t at) {
    if (inflated_.holds(at)) return true;
    const uint64_t most = 2 * block_bytes() + 1024;  // deflate never grows a grain this much
    uint64_t start = at;
    uint64_t size = most;
    if (markers_) {
      uint64_t lba;
      uint32_t data_size;
      uint32_t unused;
      if (!read_marker(file(), at, &lba, &data_size, &unused)) return false;
      if (data_size == 0 || data_size > most) return false;  // a metadata marker, or a lie
      start = at + 12;
      size = data_size;
    }
    return inflated_.load(file(), at, start, size, static_cast<size_t>(block_bytes()));
  }

  uint32_t gtes_;
  bool compressed_;
  bool markers_;
  std::vector<uint32_t> gd_;
  TableCache<uint32_t> tables_{kTableCacheBytes};
  InflatedBlock inflated_{DeflateWrap::kZlibOrRaw, DeflateEnd::kStreamEnd};
};

}  // namespace

bool is_vmdk(Medium& file) {
  uint8_t head[kDescriptorLine.size()];
  if (!file.read(0, head, sizeof head)) return false;
  return is_header(head) || std::memcmp(head, kDescriptorLine.data(), sizeof head) == 0;
}

std::unique_ptr<Medium> open_vmdk(std::unique_ptr<Medium> file, std::string* why) {
  uint8_t raw[kSector] = {};
  if (!file->read(0, raw, std::min<uint64_t>(kSector, file->length())) || !is_vmdk(*file)) {
    *why = "not a VMDK";
    return nullptr;
  }
  if (!is_header(raw)) {
    *why = "a VMDK whose data is in other files";
    return nullptr;
  }
  if (file->length() < kSector) {
    *why = "a damaged VMDK header";
    return nullptr;
  }
  Header h = decode_header(raw);
  if (h.gd_offset == kGdAtEnd) {
    if (!read_footer(*file, raw)) {
      *why = "a stream-optimised VMDK without its footer";
      return nullptr;
    }
    h = decode_header(raw);
    if (h.gd_offset == kGdAtEnd) {
      *why = "a damaged VMDK header";
      return nullptr;
    }
  }
  if (std::string bad = check_header(h); !bad.empty()) {
    *why = bad;
    return nullptr;
  }
  if (needs_parent(*file, h)) {
    *why = "a VMDK that needs its parent disk";
    return nullptr;
  }
  return std::make_unique<VmdkMedium>(std::move(file), h);
}

}  // namespace disklore::media
