#include "platform/host/media/chd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/byte_order.h"
#include "platform/host/media/chd_codecs.h"
#include "platform/host/media/chd_map.h"
#include "platform/host/media/raw_cd.h"

namespace disklore::media {

namespace {

constexpr char kTag[8] = {'M', 'C', 'o', 'm', 'p', 'r', 'H', 'D'};
constexpr size_t kHeaderBytes = 124;
constexpr uint32_t kMaxHunkBytes = 1u << 22;
// The decoded map takes 16 bytes a hunk: 2^21 hunks are 32 MB (8 GB of a
// hard disk in hunks of 4 KB).
constexpr uint64_t kMaxHunks = uint64_t{1} << 21;
// The hunks decoded last that are kept, in bytes (two hunks at least).
constexpr size_t kCacheBytes = size_t{1} << 20;
constexpr size_t kMinCached = 2;
constexpr uint32_t kFrameBytes = 2448;
constexpr uint32_t kTrackPadding = 4;
constexpr int kMaxMetadata = 1024;
constexpr uint32_t kMaxMetadataBytes = 4096;
constexpr size_t kMaxTracks = 99;

struct Header {
  uint32_t version = 0;
  uint32_t length = 0;
  std::array<uint32_t, 4> codecs{};
  uint64_t logical = 0;
  uint64_t map_offset = 0;
  uint64_t meta_offset = 0;
  uint32_t hunk_bytes = 0;
  uint32_t unit_bytes = 0;
  bool parent = false;
};

Header decode_header(const uint8_t* h) {
  Header r;
  r.length = get_be32(h + 0x08);
  r.version = get_be32(h + 0x0C);
  for (size_t i = 0; i < 4; ++i) r.codecs[i] = get_be32(h + 0x10 + 4 * i);
  r.logical = get_be64(h + 0x20);
  r.map_offset = get_be64(h + 0x28);
  r.meta_offset = get_be64(h + 0x30);
  r.hunk_bytes = get_be32(h + 0x38);
  r.unit_bytes = get_be32(h + 0x3C);
  r.parent = std::any_of(h + 0x68, h + 0x7C, [](uint8_t b) { return b != 0; });
  return r;
}

std::unique_ptr<Medium> refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return nullptr;
}

// The CHD's hunks, each read, decoded and checked as it is asked for;
// the few decoded last are kept.
class Hunks {
 public:
  Hunks(std::unique_ptr<Medium> file, const Header& h, std::vector<ChdHunk> map,
        std::array<std::unique_ptr<ChdCodec>, 4> codecs)
      : file_(std::move(file)),
        hunk_bytes_(h.hunk_bytes),
        map_(std::move(map)),
        codecs_(std::move(codecs)),
        slots_(std::max(kMinCached, kCacheBytes / h.hunk_bytes)) {}

  uint32_t hunk_bytes() const { return hunk_bytes_; }

  // Hunk `n` decoded; none when it cannot be read or fails its check.
  const uint8_t* hunk(uint64_t n) {
    n = original(n);
    if (n >= map_.size()) return nullptr;
    for (Slot& s : slots_) {
      if (s.held && s.index == n) {
        s.used = ++clock_;
        return s.bytes.data();
      }
    }
    Slot& s = *std::min_element(slots_.begin(), slots_.end(),
                                [](const Slot& a, const Slot& b) { return a.used < b.used; });
    s.bytes.resize(hunk_bytes_);
    s.held = false;
    if (!decode(map_[static_cast<size_t>(n)], s.bytes.data())) return nullptr;
    s.held = true;
    s.index = n;
    s.used = ++clock_;
    return s.bytes.data();
  }

 private:
  struct Slot {
    bool held = false;
    uint64_t index = 0;
    uint64_t used = 0;
    std::vector<uint8_t> bytes;
  };

  // The hunk whose bytes hunk `n` has: a copy names an earlier hunk, so
  // that a chain of copies always ends; one naming itself or a later hunk
  // is damaged (none).
  uint64_t original(uint64_t n) const {
    while (n < map_.size() && map_[static_cast<size_t>(n)].kind == HunkKind::kSelf) {
      const uint64_t to = map_[static_cast<size_t>(n)].offset;
      if (to >= n) return map_.size();
      n = to;
    }
    return n;
  }

  bool decode(const ChdHunk& h, uint8_t* out) {
    switch (h.kind) {
      case HunkKind::kZeros:
        std::memset(out, 0, hunk_bytes_);
        return true;
      case HunkKind::kRaw:
        return file_->read(h.offset, out, hunk_bytes_);
      case HunkKind::kPlain:
        return file_->read(h.offset, out, hunk_bytes_) && chd_crc16(out, hunk_bytes_) == h.crc;
      case HunkKind::kSelf:
      case HunkKind::kParent:
        return false;
      default:
        break;
    }
    const auto slot = static_cast<size_t>(h.kind);
    if (slot >= codecs_.size() || !codecs_[slot] || h.length > hunk_bytes_) return false;
    packed_.resize(h.length);
    return file_->read(h.offset, packed_.data(), packed_.size()) &&
           codecs_[slot]->decode(packed_.data(), packed_.size(), out, hunk_bytes_) &&
           chd_crc16(out, hunk_bytes_) == h.crc;
  }

  std::unique_ptr<Medium> file_;
  uint32_t hunk_bytes_;
  std::vector<ChdHunk> map_;
  std::array<std::unique_ptr<ChdCodec>, 4> codecs_;
  std::vector<Slot> slots_;
  std::vector<uint8_t> packed_;
  uint64_t clock_ = 0;
};

// The disk the hunks make, `length` bytes.
class ChdDisk : public Medium {
 public:
  ChdDisk(std::unique_ptr<Hunks> hunks, uint64_t length)
      : hunks_(std::move(hunks)), length_(length) {}

  uint64_t length() const override { return length_; }
  bool read(uint64_t offset, void* buffer, size_t n) override {
    if (offset > length_ || n > length_ - offset) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    const uint64_t size = hunks_->hunk_bytes();
    while (n > 0) {
      const uint64_t within = offset % size;
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(n, size - within));
      const uint8_t* h = hunks_->hunk(offset / size);
      if (!h) return false;
      std::memcpy(out, h + within, piece);
      offset += piece;
      out += piece;
      n -= piece;
    }
    return true;
  }

 private:
  std::unique_ptr<Hunks> hunks_;
  uint64_t length_;
};

// One track of a CD's metadata.
struct Track {
  int number = 0;
  std::string type;
  uint64_t frames = 0;
  uint64_t pregap = 0;
  bool pregap_kept = false;  // PGTYPE begins with V: its frames are in the image
};

// The value of `key` ("FRAMES") in a track's text; none when missing.
std::optional<std::string_view> value_of(std::string_view text, std::string_view key) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (word.size() > key.size() && word.substr(0, key.size()) == key && word[key.size()] == ':')
      return word.substr(key.size() + 1);
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<uint64_t> number_of(std::string_view text, std::string_view key) {
  const std::optional<std::string_view> v = value_of(text, key);
  if (!v || v->empty() || v->size() > 9) return std::nullopt;
  uint64_t n = 0;
  for (char c : *v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

std::optional<Track> parse_track(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  Track t;
  const std::optional<uint64_t> number = number_of(text, "TRACK");
  const std::optional<uint64_t> frames = number_of(text, "FRAMES");
  const std::optional<std::string_view> type = value_of(text, "TYPE");
  if (!number || !frames || !type) return std::nullopt;
  t.number = static_cast<int>(*number);
  t.frames = *frames;
  t.type = std::string(*type);
  t.pregap = number_of(text, "PREGAP").value_or(0);
  const std::optional<std::string_view> pgtype = value_of(text, "PGTYPE");
  t.pregap_kept = pgtype && !pgtype->empty() && (*pgtype)[0] == 'V';
  return t;
}

// What the metadata says the image is.
struct Metadata {
  bool cd = false;
  bool gd = false;
  std::vector<Track> tracks;
  bool damaged = false;
};

Metadata read_metadata(Medium& file, uint64_t at) {
  Metadata m;
  for (int k = 0; at != 0 && k < kMaxMetadata; ++k) {
    uint8_t head[16];
    if (!file.read(at, head, sizeof head)) {
      m.damaged = true;
      break;
    }
    const uint32_t tag = get_be32(head);
    const uint32_t length = static_cast<uint32_t>(head[5]) << 16 | head[6] << 8 | head[7];
    if (tag == chd_tag("CHT2") || tag == chd_tag("CHTR")) {
      m.cd = true;
      std::string text(std::min(length, kMaxMetadataBytes), '\0');
      std::optional<Track> t;
      if (file.read(at + 16, text.data(), text.size())) t = parse_track(text);
      if (!t || m.tracks.size() == kMaxTracks)
        m.damaged = true;
      else
        m.tracks.push_back(*t);
    } else if (tag == chd_tag("CHGD") || tag == chd_tag("CHCD")) {
      m.gd = true;
    }
    at = get_be64(head + 8);
  }
  std::stable_sort(m.tracks.begin(), m.tracks.end(),
                   [](const Track& a, const Track& b) { return a.number < b.number; });
  return m;
}

// Where a data track's user data lies in its frames; none for audio.
std::optional<uint32_t> data_at(std::string_view type) {
  if (type == "MODE1" || type == "MODE2_FORM1" || type == "MODE2_FORM2") return 0;
  if (type == "MODE1_RAW") return 16;
  if (type == "MODE2" || type == "MODE2_FORM_MIX") return 8;
  if (type == "MODE2_RAW") return 24;
  return std::nullopt;
}

// The first data track of the CD in `disk`, as 2048-byte sectors.
std::unique_ptr<Medium> cd_track(std::unique_ptr<Medium> disk, const Metadata& m,
                                 std::string* why) {
  uint64_t frame = 0;
  for (const Track& t : m.tracks) {
    const std::optional<uint32_t> at = data_at(t.type);
    if (!at) {
      frame += (t.frames + kTrackPadding - 1) / kTrackPadding * kTrackPadding;
      continue;
    }
    const uint64_t skip = t.pregap_kept ? std::min(t.pregap, t.frames) : 0;
    const uint64_t start = (frame + skip) * kFrameBytes;
    if (start >= disk->length())
      return refuse(why, "the CHD's data track lies past the end of its disk");
    std::shared_ptr<Medium> frames =
        make_slice(std::move(disk), start, (t.frames - skip) * kFrameBytes);
    // After music, a data track whose raw sectors' headers put it beyond
    // a session's gap is in a later session (the CHD keeps no sessions):
    // it is read at that disc address, as its directories name it.
    const int64_t address =
        frame > 0 && (*at == 16 || *at == 24) ? raw_sector_address(*frames, 0) : -1;
    auto track = make_raw_track(std::move(frames), SectorLayout{kFrameBytes, *at});
    if (address >= kSessionGap)
      return make_session_track(std::move(track), static_cast<uint64_t>(address));
    return track;
  }
  return refuse(why, "a CHD of a CD with no data track");
}

// The codecs the map's hunks use, made; the reason the first that cannot
// be made is missing otherwise.
bool make_codecs(const Header& h, const std::vector<ChdHunk>& map, const ChdLibraries& libraries,
                 std::array<std::unique_ptr<ChdCodec>, 4>* codecs, std::string* why) {
  std::array<bool, 4> used{};
  for (const ChdHunk& e : map)
    if (static_cast<size_t>(e.kind) < used.size()) used[static_cast<size_t>(e.kind)] = true;
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) continue;
    if (h.codecs[i] == 0) {
      if (why) *why = "the CHD's map is damaged";
      return false;
    }
    (*codecs)[i] = make_chd_codec(h.codecs[i], why, libraries);
    if (!(*codecs)[i]) return false;
  }
  return true;
}

std::string check_header(const Header& h) {
  if (h.version != 5)
    return "a CHD of version " + std::to_string(h.version) + ", which this program does not read";
  if (h.length < kHeaderBytes) return "the CHD header is damaged";
  if (h.parent) return "a CHD that needs its parent";
  if (h.hunk_bytes == 0 || h.hunk_bytes > kMaxHunkBytes || h.unit_bytes == 0 ||
      h.hunk_bytes % h.unit_bytes != 0)
    return "the CHD header is damaged";
  if (h.logical / h.hunk_bytes >= kMaxHunks) return "a CHD larger than this program reads";
  return "";
}

}  // namespace

bool is_chd(Medium& file) {
  uint8_t head[sizeof kTag];
  return file.read(0, head, sizeof head) && std::memcmp(head, kTag, sizeof kTag) == 0;
}

std::optional<ChdIdentity> chd_identity(Medium& file) {
  uint8_t raw[kHeaderBytes] = {};
  if (!is_chd(file) || !file.read(0, raw, sizeof raw)) return std::nullopt;
  const Header h = decode_header(raw);
  if (h.version != 5 || h.length < kHeaderBytes) return std::nullopt;
  ChdIdentity id;
  id.length = h.logical;
  std::copy(raw + 0x54, raw + 0x68, id.sha1.begin());
  if (std::all_of(id.sha1.begin(), id.sha1.end(), [](uint8_t b) { return b == 0; }))
    return std::nullopt;
  return id;
}

std::unique_ptr<Medium> open_chd(std::unique_ptr<Medium> file, std::string* why) {
  return open_chd(std::move(file), why, chd_libraries());
}

std::unique_ptr<Medium> open_chd(std::unique_ptr<Medium> file, std::string* why,
                                 const ChdLibraries& libraries) {
  if (!is_chd(*file)) return refuse(why, "not a CHD image");
  uint8_t raw[kHeaderBytes] = {};
  if (!file->read(0, raw, 16)) return refuse(why, "the CHD header is damaged");
  Header h = decode_header(raw);
  if (h.version == 5 && !file->read(0, raw, sizeof raw))
    return refuse(why, "the CHD header is damaged");
  h = decode_header(raw);
  if (std::string bad = check_header(h); !bad.empty()) return refuse(why, bad);
  const uint64_t hunks = (h.logical + h.hunk_bytes - 1) / h.hunk_bytes;
  const ChdMapLayout layout{h.map_offset, static_cast<uint32_t>(hunks), h.hunk_bytes, h.unit_bytes,
                            h.codecs[0] != 0};
  std::vector<ChdHunk> map = read_chd_map(*file, layout, why);
  if (map.size() != hunks && hunks != 0) return nullptr;
  std::array<std::unique_ptr<ChdCodec>, 4> codecs;
  if (!make_codecs(h, map, libraries, &codecs, why)) return nullptr;
  const Metadata meta = read_metadata(*file, h.meta_offset);
  if (meta.gd) return refuse(why, "a CHD of a kind of CD this program does not read");
  if (meta.cd && meta.damaged) return refuse(why, "the CHD's track list is damaged");
  auto disk = std::make_unique<ChdDisk>(
      std::make_unique<Hunks>(std::move(file), h, std::move(map), std::move(codecs)), h.logical);
  if (!meta.cd) return disk;
  if (h.unit_bytes != kFrameBytes) return refuse(why, "the CHD header is damaged");
  return cd_track(std::move(disk), meta, why);
}

}  // namespace disklore::media
