#include "platform/host/media/mds.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/host/media/raw_cd.h"

namespace disklore::media {

namespace {

constexpr uint64_t kMaxMdsBytes = uint64_t{1} << 20;
constexpr size_t kMaxTracks = 99;
constexpr size_t kMaxSessions = 99;
constexpr size_t kHeadBytes = 0x58;
constexpr size_t kSessionBytes = 24;
constexpr size_t kTrackBytes = 80;
constexpr size_t kMaxNameBytes = 512;
constexpr char kSignature[] = "MEDIA DESCRIPTOR";

// The mode byte's low half: 9 audio, Ah mode 1, Bh to Dh mode 2.
int mode_of(uint8_t mode) {
  return (mode & 0x0F) == 0x0A ? 1 : ((mode & 0x0F) >= 0x0B && (mode & 0x0F) <= 0x0D) ? 2 : 0;
}

const uint8_t* at_byte(std::string_view s, size_t at) {
  return reinterpret_cast<const uint8_t*>(s.data()) + at;
}

bool fits(std::string_view s, uint64_t at, uint64_t n) {
  return at <= s.size() && n <= s.size() - at;
}

// The NUL-ended name at `at`, in bytes or (format 1) UTF-16LE of which
// the ASCII is kept.
std::string name_at(std::string_view s, uint64_t at, bool wide) {
  std::string name;
  const size_t step = wide ? 2 : 1;
  for (uint64_t p = at; fits(s, p, step) && name.size() < kMaxNameBytes; p += step) {
    const uint8_t c = *at_byte(s, p);
    if (c == 0 && (!wide || *at_byte(s, p + 1) == 0)) break;
    name.push_back(wide && *at_byte(s, p + 1) != 0 ? '?' : static_cast<char>(c));
  }
  return name;
}

MdsTrack track_at(std::string_view s, size_t at, int session) {
  const uint8_t* b = at_byte(s, at);
  MdsTrack t;
  t.session = session;
  t.mode = b[0];
  t.point = b[4];
  t.sector_bytes = get_le16(b + 16);
  t.address = static_cast<int32_t>(get_le32(b + 36));
  t.offset = get_le64(b + 40);
  const uint32_t index = get_le32(b + 12);
  if (index != 0 && fits(s, index, 8)) t.sectors = get_le32(at_byte(s, index + 4));
  const uint32_t files = get_le32(b + 48);
  const uint32_t file_block = get_le32(b + 52);
  if (files > 0 && fits(s, file_block, 16)) {
    const uint8_t* f = at_byte(s, file_block);
    t.file = name_at(s, get_le32(f), f[4] == 1);
  }
  return t;
}

std::unique_ptr<Medium> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return nullptr;
}

}  // namespace

std::string mdf_name(const std::string& written, const std::string& own) {
  const std::string_view base = base_name(written);
  if (base.size() < 2 || base[0] != '*') return std::string(base);
  const size_t dot = own.rfind('.');
  return (dot == std::string::npos || dot == 0 ? own : own.substr(0, dot)) +
         std::string(base.substr(1));
}

bool is_mds(Medium& file) {
  char head[16];
  return file.length() >= kHeadBytes && file.read(0, head, sizeof head) &&
         std::memcmp(head, kSignature, sizeof head) == 0;
}

MdsLayout parse_mds(std::string_view s) {
  MdsLayout out;
  if (!fits(s, 0, kHeadBytes) || std::memcmp(s.data(), kSignature, 16) != 0) {
    out.why = "the Alcohol descriptor is damaged";
    return out;
  }
  const size_t sessions = std::min<size_t>(get_le16(at_byte(s, 0x14)), kMaxSessions);
  const uint32_t first_session = get_le32(at_byte(s, 0x50));
  for (size_t k = 0; k < sessions; ++k) {
    const uint64_t at = first_session + uint64_t{k} * kSessionBytes;
    if (!fits(s, at, kSessionBytes)) {
      out.why = "the Alcohol descriptor's sessions lie past its end";
      return out;
    }
    const uint8_t* b = at_byte(s, at);
    const int number = get_le16(b + 8);
    const size_t blocks = b[10];
    const uint32_t first_block = get_le32(b + 20);
    for (size_t i = 0; i < blocks && out.tracks.size() < kMaxTracks; ++i) {
      const uint64_t t = first_block + uint64_t{i} * kTrackBytes;
      if (!fits(s, t, kTrackBytes)) {
        out.why = "the Alcohol descriptor's tracks lie past its end";
        return out;
      }
      const MdsTrack track = track_at(s, static_cast<size_t>(t), number);
      if (track.point >= 1 && track.point <= 99) out.tracks.push_back(track);
    }
  }
  return out;
}

std::unique_ptr<Medium> open_mds(std::unique_ptr<Medium> file, const Beside* at, std::string* why) {
  std::string bytes(static_cast<size_t>(std::min(file->length(), kMaxMdsBytes)), '\0');
  if (!file->read(0, bytes.data(), bytes.size()))
    return refuse(why, "the Alcohol descriptor cannot be read");
  const MdsLayout layout = parse_mds(bytes);
  if (!layout.why.empty()) {
    if (why) *why = layout.why;
    return nullptr;
  }
  const auto data = std::find_if(layout.tracks.begin(), layout.tracks.end(),
                                 [](const MdsTrack& t) { return mode_of(t.mode) != 0; });
  if (data == layout.tracks.end()) return refuse(why, "an Alcohol image with no data track");
  SectorLayout sectors{data->sector_bytes, 0};
  if (data->sector_bytes == kRawSector || data->sector_bytes == kRawSector + 96)
    sectors.data_at = mode_of(data->mode) == 1 ? 16 : 24;
  else if (data->sector_bytes == 2336)
    sectors.data_at = 8;
  else if (data->sector_bytes != 2048)
    return refuse(why, "an Alcohol track of sectors of an unknown size");
  if (!at) return refuse(why, "an Alcohol descriptor away from its image");
  std::shared_ptr<Medium> mdf =
      open_beside(*at, mdf_name(data->file.empty() ? "*.mdf" : data->file, at->own_name));
  if (!mdf) return refuse(why, "the Alcohol image file is missing");
  uint64_t end = mdf->length();
  if (data->sectors >= 0 && data->offset <= end)
    end = std::min(end, data->offset + static_cast<uint64_t>(data->sectors) * sectors.sector_bytes);
  if (data->offset >= end)
    return refuse(why, "the Alcohol data track lies past the end of its image");
  auto track =
      make_raw_track(make_slice(std::move(mdf), data->offset, end - data->offset), sectors);
  if (data->session <= 1) return track;
  if (data->address < kSessionGap)
    return refuse(why, "a data track in a second session that lies where no second session can");
  return make_session_track(std::move(track), static_cast<uint64_t>(data->address));
}

}  // namespace disklore::media
