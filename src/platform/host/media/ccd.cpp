#include "platform/host/media/ccd.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "platform/host/media/cue.h"
#include "platform/host/media/raw_cd.h"

namespace disklore::media {

namespace {

constexpr size_t kMaxTracks = 99;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// A decimal or 0x-prefixed number of a few digits; -1 when it is not one.
int64_t number(std::string_view s) {
  int base = 10;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty() || s.size() > 9) return -1;
  int64_t n = 0;
  for (const char c : s) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : 99;
    if (d >= base) return -1;
    n = n * base + d;
  }
  return n;
}

std::unique_ptr<Medium> refuse(std::string* why, const char* reason) {
  if (why) *why = reason;
  return nullptr;
}

}  // namespace

std::string ccd_file_name(const std::string& own, const char* extension) {
  const size_t dot = own.rfind('.');
  return (dot == std::string::npos || dot == 0 ? own : own.substr(0, dot)) + extension;
}

bool is_ccd(Medium& file) {
  const std::string text = sheet_text(file);
  std::string_view t = text;
  if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  return same_ignoring_case(t.substr(0, 9), "[CloneCD]");
}

std::vector<CcdTrack> parse_ccd(std::string_view text) {
  std::vector<CcdTrack> tracks;
  std::map<int64_t, int64_t> session_of;  // track number: its session
  std::map<int64_t, int64_t> address_of;  // track number: its disc address
  enum { kOther, kEntry, kTrack } section = kOther;
  int64_t session = 1;
  int64_t point = -1;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      const std::string_view name = line.substr(1, line.size() - 2);
      section = kOther;
      if (name.size() > 6 && same_ignoring_case(name.substr(0, 6), "Entry ")) {
        section = kEntry;
        session = 1;
        point = -1;
      } else if (name.size() > 6 && same_ignoring_case(name.substr(0, 6), "TRACK ") &&
                 tracks.size() < kMaxTracks) {
        section = kTrack;
        tracks.push_back(CcdTrack{static_cast<int>(std::max<int64_t>(number(name.substr(6)), -1))});
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = trimmed(line.substr(0, eq));
    const int64_t value = number(trimmed(line.substr(eq + 1)));
    if (section == kEntry) {
      if (same_ignoring_case(key, "Session")) session = value;
      if (same_ignoring_case(key, "Point")) point = value;
      const bool track_point = point >= 1 && point <= 99;
      if (track_point) session_of[point] = session;
      if (track_point && same_ignoring_case(key, "PLBA") && value >= 0) address_of[point] = value;
    } else if (section == kTrack) {
      if (same_ignoring_case(key, "MODE")) tracks.back().mode = static_cast<int>(value);
      if (same_ignoring_case(key, "INDEX 1")) tracks.back().start = value;
    }
  }
  for (CcdTrack& t : tracks) {
    if (const auto s = session_of.find(t.number); s != session_of.end())
      t.session = static_cast<int>(s->second);
    if (const auto a = address_of.find(t.number); a != address_of.end()) t.address = a->second;
  }
  return tracks;
}

std::unique_ptr<Medium> open_ccd(std::unique_ptr<Medium> file, const Beside* at, std::string* why) {
  const std::vector<CcdTrack> tracks = parse_ccd(sheet_text(*file));
  size_t k = 0;
  while (k < tracks.size() && tracks[k].mode != 1 && tracks[k].mode != 2) ++k;
  if (k == tracks.size()) return refuse(why, "a CloneCD image with no data track");
  const CcdTrack& t = tracks[k];
  if (t.start < 0) return refuse(why, "the CloneCD descriptor is damaged");
  if (!at) return refuse(why, "a CloneCD descriptor away from its image");
  std::shared_ptr<Medium> img = open_beside(*at, ccd_file_name(at->own_name, ".img"));
  if (!img) return refuse(why, "the CloneCD image file is missing");
  uint64_t end = img->length();
  if (k + 1 < tracks.size() && tracks[k + 1].start > t.start)
    end = std::min<uint64_t>(end, static_cast<uint64_t>(tracks[k + 1].start) * kRawSector);
  const uint64_t start = static_cast<uint64_t>(t.start) * kRawSector;
  if (start >= end) return refuse(why, "the CloneCD data track lies past the end of its image");
  const int64_t address = t.address >= 0 ? t.address : raw_sector_address(*img, start);
  auto track = make_raw_track(make_slice(std::move(img), start, end - start),
                              SectorLayout{kRawSector, t.mode == 1 ? 16u : 24u});
  if (t.session <= 1) return track;
  if (address < 0) return refuse(why, "a data track in a second session with no disc address");
  if (address < kSessionGap)
    return refuse(why, "a data track in a second session that lies where no second session can");
  return make_session_track(std::move(track), static_cast<uint64_t>(address));
}

}  // namespace disklore::media
