#include "platform/host/media/vmdk.h"
#include "platform/byte_order.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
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

// Inflates `in` (a zlib stream, or raw deflate when it has no zlib header)
// into `out`; the bytes made, or -1 when the stream is damaged or does not
// end within `out` (a grain's stream ends with it, and its checksum is
// only checked there).
long inflate_grain(const uint8_t* in, size_t in_n, uint8_t* out, size_t out_n) {
  const bool zlib_header =
      in_n >= 2 && (in[0] & 0x0F) == Z_DEFLATED && ((in[0] << 8) | in[1]) % 31 == 0;
  z_stream z{};
  if (inflateInit2(&z, zlib_header ? MAX_WBITS : -MAX_WBITS) != Z_OK) return -1;
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(in_n);
  z.next_out = out;
  z.avail_out = static_cast<uInt>(out_n);
  const int rc = inflate(&z, Z_FINISH);
  const long made = static_cast<long>(out_n - z.avail_out);
  inflateEnd(&z);
  return rc == Z_STREAM_END ? made : -1;
}

// Bytes still to be read from the file: `n` at `at` into `out`.
struct Run {
  uint64_t at = 0;
  uint8_t* out = nullptr;
  size_t n = 0;
};

// A grain whose table cannot be read (no grain table entry is this large).
constexpr uint64_t kUnreadable = ~uint64_t{0};

class VmdkMedium : public Medium {
 public:
  VmdkMedium(std::unique_ptr<Medium> file, const Header& h)
      : file_(std::move(file)),
        length_(h.capacity * kSector),
        grain_bytes_(h.grain_sectors * kSector),
        gtes_(h.gtes),
        compressed_(h.compression == kCompressDeflate),
        markers_((h.flags & kFlagMarkers) != 0) {
    load_directory(h);
  }

  uint64_t length() const override { return length_; }

  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    // Grains that lie one after the other in the file are read at once.
    Run run;
    while (n > 0) {
      const uint64_t within = offset % grain_bytes_;
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, grain_bytes_ - within));
      const uint64_t sector = grain_sector(offset / grain_bytes_);
      const uint64_t at = sector * kSector + within;
      if (!compressed_ && sector > 1 && sector != kUnreadable && run.n > 0 &&
          run.at + run.n == at) {
        run.n += piece;
      } else {
        if (!flush(&run)) return false;
        if (sector == kUnreadable) return false;
        if (sector <= 1) {  // never written, or zeroed
          std::memset(out, 0, piece);
        } else if (!compressed_) {
          run = Run{at, out, piece};
        } else if (!inflate_at(sector * kSector) || within + piece > inflated_made_) {
          return false;
        } else {
          std::memcpy(out, inflated_.data() + within, piece);
        }
      }
      offset += piece;
      out += piece;
      n -= piece;
    }
    return flush(&run);
  }

 private:
  // The grain directory, as much of it as the disk needs and the file holds.
  void load_directory(const Header& h) {
    const uint64_t span = h.grain_sectors * h.gtes;
    const uint64_t needed = h.capacity / span + (h.capacity % span != 0);
    const uint64_t file_sectors = file_->length() / kSector;
    if (h.gd_offset == 0 || h.gd_offset >= file_sectors) return;
    const uint64_t at = h.gd_offset * kSector;
    const uint64_t count = std::min(needed, (file_->length() - at) / 4);
    std::vector<uint8_t> raw(static_cast<size_t>(count) * 4);
    if (!file_->read(at, raw.data(), raw.size())) return;
    gd_.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < gd_.size(); ++i) gd_[i] = get_le32(raw.data() + 4 * i);
  }

  // The grain table of directory entry `index`; none when it cannot be read.
  const std::vector<uint32_t>* table(uint64_t index) {
    if (last_table_ && last_index_ == index) return last_table_;
    if (auto it = tables_.find(index); it != tables_.end()) return remember(index, &it->second);
    const uint64_t at = uint64_t{gd_[static_cast<size_t>(index)]} * kSector;
    std::vector<uint8_t> raw(size_t{gtes_} * 4);
    if (!file_->read(at, raw.data(), raw.size())) return nullptr;
    if ((tables_.size() + 1) * raw.size() > kTableCacheBytes) tables_.clear();
    std::vector<uint32_t>& t = tables_[index];
    t.resize(gtes_);
    for (size_t i = 0; i < t.size(); ++i) t[i] = get_le32(raw.data() + 4 * i);
    return remember(index, &t);
  }

  const std::vector<uint32_t>* remember(uint64_t index, const std::vector<uint32_t>* t) {
    last_index_ = index;
    last_table_ = t;
    return t;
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

  bool flush(Run* run) {
    const bool ok = run->n == 0 || file_->read(run->at, run->out, run->n);
    run->n = 0;
    return ok;
  }

  // Inflates the compressed grain at byte `at` of the file into inflated_,
  // unless it is the one inflated last.
  bool inflate_at(uint64_t at) {
    if (inflated_at_ == at) return true;
    inflated_at_ = 0;
    const uint64_t most = 2 * grain_bytes_ + 1024;  // deflate never grows a grain this much
    uint64_t start = at;
    uint64_t size = most;
    if (markers_) {
      uint64_t lba;
      uint32_t data_size;
      uint32_t unused;
      if (!read_marker(*file_, at, &lba, &data_size, &unused)) return false;
      if (data_size == 0 || data_size > most) return false;  // a metadata marker, or a lie
      start = at + 12;
      size = data_size;
    }
    if (start >= file_->length()) return false;
    size = std::min(size, file_->length() - start);
    packed_.resize(static_cast<size_t>(size));
    if (!file_->read(start, packed_.data(), packed_.size())) return false;
    inflated_.resize(static_cast<size_t>(grain_bytes_));
    const long made =
        inflate_grain(packed_.data(), packed_.size(), inflated_.data(), inflated_.size());
    if (made < 0) return false;
    inflated_made_ = static_cast<uint64_t>(made);
    inflated_at_ = at;
    return true;
  }

  std::unique_ptr<Medium> file_;
  uint64_t length_;
  uint64_t grain_bytes_;
  uint32_t gtes_;
  bool compressed_;
  bool markers_;
  std::vector<uint32_t> gd_;
  std::unordered_map<uint64_t, std::vector<uint32_t>> tables_;
  uint64_t last_index_ = 0;
  const std::vector<uint32_t>* last_table_ = nullptr;  // in tables_, or none
  std::vector<uint8_t> packed_;
  std::vector<uint8_t> inflated_;
  uint64_t inflated_at_ = 0;  // 0: none (no grain starts in the header)
  uint64_t inflated_made_ = 0;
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
