#include "platform/host/media/nrg.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_order.h"
#include "platform/host/media/raw_cd.h"

namespace disklore::media {

namespace {

constexpr uint64_t kMaxChainBytes = uint64_t{1} << 20;
constexpr size_t kMaxTracks = 99;
constexpr size_t kMaxSessions = 99;
constexpr size_t kDaoHead = 22;  // size, UPC, padding, TOC type, first and last track

struct Footer {
  uint64_t chain = 0;
  bool wide = false;
};

bool footer_of(Medium& file, Footer* out) {
  const uint64_t length = file.length();
  uint8_t tail[12];
  if (length < sizeof tail || !file.read(length - sizeof tail, tail, sizeof tail)) return false;
  if (std::memcmp(tail, "NER5", 4) == 0)
    *out = Footer{get_be64(tail + 4), true};
  else if (std::memcmp(tail + 4, "NERO", 4) == 0)
    *out = Footer{get_be32(tail + 8), false};
  else
    return false;
  return out->chain < length - (out->wide ? 12 : 8);
}

const uint8_t* bytes(std::string_view s, size_t at) {
  return reinterpret_cast<const uint8_t*>(s.data()) + at;
}

uint16_t be16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(bytes(s, at)[0] << 8 | bytes(s, at)[1]);
}

uint64_t number(std::string_view s, size_t at, bool wide) {
  return wide ? get_be64(bytes(s, at)) : get_be32(bytes(s, at));
}

// Audio in the modes both track chunks use: 2352 bytes, or 2448 with the
// subchannel.
bool audio_mode(uint32_t mode) {
  return mode == 7 || mode == 0x10;
}

// The sector size a track-at-once mode stands for; 0 when unknown.
uint32_t sector_of_mode(uint32_t mode) {
  switch (mode) {
    case 0:
      return 2048;
    case 2:
    case 3:
      return 2336;
    case 5:
    case 6:
    case 7:
      return 2352;
    case 0x10:
    case 0x11:
      return 2448;
    default:
      return 0;
  }
}

void add_dao(std::string_view data, bool wide, NrgLayout* out) {
  const size_t each = 18 + 3 * (wide ? 8 : 4);
  for (size_t at = kDaoHead; at + each <= data.size() && out->tracks.size() < kMaxTracks;
       at += each) {
    NrgTrack t;
    t.sector_bytes = be16(data, at + 12);
    t.mode = be16(data, at + 14);
    const size_t n = wide ? 8 : 4;
    t.start = number(data, at + 18 + n, wide);
    t.end = number(data, at + 18 + 2 * n, wide);
    t.audio = audio_mode(t.mode);
    out->tracks.push_back(t);
  }
}

void add_etn(std::string_view data, bool wide, NrgLayout* out) {
  const size_t n = wide ? 8 : 4;
  const size_t each = 2 * n + 12;
  for (size_t at = 0; at + each <= data.size() && out->tracks.size() < kMaxTracks; at += each) {
    NrgTrack t;
    t.start = number(data, at, wide);
    const uint64_t length = number(data, at + n, wide);
    t.end = t.start + std::min<uint64_t>(length, UINT64_MAX - t.start);
    t.mode = get_be32(bytes(data, at + 2 * n));
    t.address = get_be32(bytes(data, at + 2 * n + 4));
    t.sector_bytes = sector_of_mode(t.mode);
    t.audio = audio_mode(t.mode);
    out->tracks.push_back(t);
  }
}

// The INDEX 01 of each track (not the lead-in's, track 0, nor the
// lead-out's, AAh) of a CUEX chunk's 8-byte cue points.
void add_cuex(std::string_view data, NrgLayout* out) {
  for (size_t at = 0; at + 8 <= data.size() && out->cue_addresses.size() < kMaxTracks; at += 8) {
    const uint8_t track = bytes(data, at)[1];
    const uint8_t index = bytes(data, at)[2];
    if (track != 0 && track != 0xAA && index == 1)
      out->cue_addresses.push_back(static_cast<int32_t>(get_be32(bytes(data, at + 4))));
  }
}

std::unique_ptr<Medium> refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return nullptr;
}

}  // namespace

bool is_nrg(Medium& file) {
  Footer f;
  return footer_of(file, &f);
}

NrgLayout parse_nrg(std::string_view chain) {
  NrgLayout out;
  size_t at = 0;
  while (true) {
    if (chain.size() - at < 8) {
      out.why = "the Nero image's chunks are cut short";
      return out;
    }
    const std::string_view id = chain.substr(at, 4);
    const uint32_t size = get_be32(bytes(chain, at + 4));
    at += 8;
    if (id == "END!") return out;
    if (size > chain.size() - at) {
      out.why = "a Nero chunk runs past the end of the file";
      return out;
    }
    const std::string_view data = chain.substr(at, size);
    at += size;
    if (id == "CUEX") add_cuex(data, &out);
    if (id == "DAOI" || id == "DAOX") add_dao(data, id == "DAOX", &out);
    if (id == "ETNF" || id == "ETN2") add_etn(data, id == "ETN2", &out);
    if (id == "SINF" && size >= 4 && out.session_tracks.size() < kMaxSessions)
      out.session_tracks.push_back(get_be32(bytes(data, 0)));
  }
}

std::unique_ptr<Medium> open_nrg(std::unique_ptr<Medium> file, std::string* why) {
  Footer f;
  if (!footer_of(*file, &f)) return refuse(why, "the Nero image's footer is damaged");
  const uint64_t chain_end = file->length() - (f.wide ? 12 : 8);
  std::string chain(static_cast<size_t>(std::min(chain_end - f.chain, kMaxChainBytes)), '\0');
  if (!file->read(f.chain, chain.data(), chain.size()))
    return refuse(why, "the Nero image's chunks cannot be read");
  const NrgLayout layout = parse_nrg(chain);
  if (!layout.why.empty()) return refuse(why, layout.why);
  const std::shared_ptr<Medium> whole(std::move(file));
  for (size_t k = 0; k < layout.tracks.size(); ++k) {
    const NrgTrack& t = layout.tracks[k];
    if (t.audio) continue;
    uint32_t first_of_session2 = UINT32_MAX;
    if (!layout.session_tracks.empty()) first_of_session2 = layout.session_tracks[0];
    const bool later = k >= first_of_session2;
    const uint64_t end = std::min(t.end, f.chain);
    if (t.start >= end) return refuse(why, "the Nero image's data track lies past its end");
    SectorLayout sectors{t.sector_bytes, 0};
    if (t.sector_bytes == 2336) {
      sectors.data_at = 8;
    } else if (t.sector_bytes == kRawSector || t.sector_bytes == kRawSector + 96) {
      int mode = 0;
      if (!raw_sector_at(*whole, t.start, &mode)) continue;  // audio by its content
      if (mode != 1 && mode != 2) continue;
      sectors.data_at = mode == 1 ? 16 : 24;
    } else if (t.sector_bytes != 2048) {
      return refuse(why, "a Nero track of sectors of an unknown size");
    }
    auto track = make_raw_track(make_slice(whole, t.start, end - t.start), sectors);
    if (!later) return track;
    const int64_t address = t.address >= 0                    ? t.address
                            : k < layout.cue_addresses.size() ? layout.cue_addresses[k]
                                                              : -1;
    if (address < 0) return refuse(why, "a data track in a second session with no disc address");
    if (address < kSessionGap)
      return refuse(why, "a data track in a second session that lies where no second session can");
    return make_session_track(std::move(track), static_cast<uint64_t>(address));
  }
  return refuse(why, "a Nero image with no data track");
}

}  // namespace disklore::media
