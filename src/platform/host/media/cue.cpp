#include "platform/host/media/cue.h"

#include <algorithm>
#include <array>
#include <utility>

namespace disklore::media {

namespace {

constexpr int64_t kFramesPerSecond = 75;
constexpr size_t kMaxTracks = 99;

constexpr std::array<std::string_view, 12> kKeywords{
    "FILE",    "TRACK", "INDEX", "PREGAP",     "POSTGAP", "REM",
    "CATALOG", "TITLE", "FLAGS", "SONGWRITER", "ISRC",    "PERFORMER"};

// Code page 1252's characters 80h to 9Fh; the five it leaves undefined
// keep their own code points.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A name as UTF-8: itself when it is valid UTF-8, else read as code page
// 1252.
std::string as_utf8(std::string_view name) {
  if (valid_utf8(name)) return std::string(name);
  std::string out;
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    put_utf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char32_t{c});
  }
  return out;
}

// The words of a line: blank-separated, or between double quotes.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
    } else if (line[i] == '"') {
      const size_t end = line.find('"', i + 1);
      const size_t stop = end == std::string_view::npos ? line.size() : end;
      words.push_back(line.substr(i + 1, stop - i - 1));
      i = stop + 1;
    } else {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

// A number of at most `digits` decimal digits; -1 when it is not one.
int64_t number(std::string_view s, size_t digits) {
  if (s.empty() || s.size() > digits) return -1;
  int64_t n = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// MM:SS:FF in frames (sectors); -1 when it is not a position.
int64_t position(std::string_view s) {
  const size_t a = s.find(':');
  const size_t b = a == std::string_view::npos ? a : s.find(':', a + 1);
  if (b == std::string_view::npos) return -1;
  const int64_t mm = number(s.substr(0, a), 4);
  const int64_t ss = number(s.substr(a + 1, b - a - 1), 2);
  const int64_t ff = number(s.substr(b + 1), 2);
  if (mm < 0 || ss < 0 || ss >= 60 || ff < 0 || ff >= kFramesPerSecond) return -1;
  return (mm * 60 + ss) * kFramesPerSecond + ff;
}

// The layout of a data track's sectors; false for audio or a mode this
// reader does not know.
bool layout_of(std::string_view mode, CueTrack* t) {
  const std::string m = upper(mode);
  if (m == "MODE1/2048")
    t->layout = SectorLayout{2048, 0};
  else if (m == "MODE1/2352")
    t->layout = SectorLayout{kRawSector, 16};
  else if (m == "MODE2/2352")
    t->layout = SectorLayout{kRawSector, 24};
  else if (m == "MODE2/2336")
    t->layout = SectorLayout{2336, 8};
  else
    return false;
  t->data = true;
  return true;
}

bool is_keyword(std::string_view word) {
  const std::string w = upper(word);
  for (const std::string_view k : kKeywords)
    if (w == k) return true;
  return false;
}

// Each line of `text`, without its line end.
template <typename Each>
bool each_line(std::string_view text, Each each) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!each(line)) return false;
  }
  return true;
}

class Parser {
 public:
  bool line(std::string_view text) {
    const std::vector<std::string_view> w = words_of(text);
    if (w.empty()) return true;
    const std::string key = upper(w[0]);
    if (key == "FILE") return file(w);
    if (key == "TRACK") return track(w);
    if (key == "INDEX") return index(w);
    if (key == "REM" && w.size() >= 3 && upper(w[1]) == "SESSION") {
      const int64_t s = number(w[2], 2);
      if (s < 1) return fail("a damaged REM SESSION line");
      session_ = static_cast<int>(s);
    }
    return true;
  }

  CueSheet take() { return std::move(sheet_); }

  bool fail(const char* why) {
    sheet_.why = why;
    return false;
  }

 private:
  bool file(const std::vector<std::string_view>& w) {
    if (w.size() < 2) return fail("a FILE line with no name");
    sheet_.files.push_back(as_utf8(w[1]));
    return true;
  }

  bool track(const std::vector<std::string_view>& w) {
    if (sheet_.files.empty()) return fail("a TRACK before any FILE");
    if (sheet_.tracks.size() == kMaxTracks) return fail("more than 99 tracks");
    const int64_t n = number(w.size() > 1 ? w[1] : "", 2);
    if (n < 1 || w.size() < 3) return fail("a damaged TRACK line");
    CueTrack t;
    t.number = static_cast<int>(n);
    t.file = sheet_.files.size() - 1;
    t.session = session_;
    layout_of(w[2], &t);
    sheet_.tracks.push_back(t);
    return true;
  }

  bool index(const std::vector<std::string_view>& w) {
    if (sheet_.tracks.empty()) return fail("an INDEX before any TRACK");
    const int64_t n = number(w.size() > 1 ? w[1] : "", 2);
    const int64_t at = position(w.size() > 2 ? w[2] : "");
    if (n < 0 || at < 0) return fail("a damaged INDEX line");
    CueTrack& t = sheet_.tracks.back();
    if (t.first < 0) t.first = at;
    if (n == 1) t.start = at;
    return true;
  }

  CueSheet sheet_;
  int session_ = 1;
};

std::unique_ptr<Medium> refuse(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return nullptr;
}

// Between the first session's last sector and the second session's first
// track: the first session's lead-out (6,750 sectors, 90 seconds), the
// second's lead-in (4,500, 60 seconds) and the track's pregap (150).
constexpr int64_t kFirstLeadOut = 6750;
constexpr int64_t kSecondLeadIn = 4500;
constexpr int64_t kPregap = 150;
static_assert(kSessionGap == kFirstLeadOut + kSecondLeadIn + kPregap);

// Where the first session ends on the disc, in sectors: its tracks' files
// one after another, up to where the track `k` (the second session's
// first) begins in its own file; -1 when a file of the first session is
// missing.
int64_t first_session_end(const CueSheet& sheet, size_t k, const Beside& at) {
  const CueTrack& t = sheet.tracks[k];
  int64_t end = 0;
  for (size_t f = 0; f < t.file; ++f) {
    bool used = false;
    for (const CueTrack& u : sheet.tracks) used = used || u.file == f;
    if (!used) continue;
    const std::unique_ptr<Medium> m = open_beside(at, sheet.files[f]);
    if (!m) return -1;
    // A file's sectors are its first track's.
    uint32_t bytes = kRawSector;
    for (const CueTrack& u : sheet.tracks)
      if (u.file == f) {
        bytes = u.data ? u.layout.sector_bytes : kRawSector;
        break;
      }
    end += static_cast<int64_t>(m->length() / bytes);
  }
  return end + t.first;
}

}  // namespace

std::string sheet_text(Medium& file) {
  if (file.length() > kMaxSheetBytes) return {};
  std::string text(static_cast<size_t>(file.length()), '\0');
  if (!file.read(0, text.data(), text.size())) return {};
  return text;
}

bool is_cue(Medium& file) {
  const std::string text = sheet_text(file);
  if (text.empty() || text.find('\0') != std::string::npos) return false;
  bool has_file = false;
  bool has_track = false;
  const bool all_keywords = each_line(text, [&](std::string_view line) {
    const std::vector<std::string_view> w = words_of(line);
    if (w.empty()) return true;
    const std::string key = upper(w[0]);
    has_file |= key == "FILE";
    has_track |= key == "TRACK";
    return is_keyword(w[0]);
  });
  return all_keywords && has_file && has_track;
}

CueSheet parse_cue(std::string_view text) {
  Parser p;
  if (each_line(text, [&](std::string_view line) { return p.line(line); })) {
    CueSheet sheet = p.take();
    for (const CueTrack& t : sheet.tracks)
      if (t.start < 0) sheet.why = "a track with no INDEX 01";
    return sheet;
  }
  return p.take();
}

std::unique_ptr<Medium> open_cue(std::unique_ptr<Medium> file, const Beside* at, std::string* why) {
  const CueSheet sheet = parse_cue(sheet_text(*file));
  if (!sheet.why.empty()) return refuse(why, "the CUE sheet has " + sheet.why);
  size_t k = 0;
  while (k < sheet.tracks.size() && !sheet.tracks[k].data) ++k;
  if (k == sheet.tracks.size()) return refuse(why, "a CUE sheet with no data track");
  const CueTrack& t = sheet.tracks[k];
  if (t.session > 2) return refuse(why, "a data track in a third session or later");
  if (!at) return refuse(why, "a CUE sheet away from its files");
  std::shared_ptr<Medium> bin = open_beside(*at, sheet.files[t.file]);
  if (!bin) return refuse(why, "the CUE sheet's data file is missing");
  const uint64_t bytes = t.layout.sector_bytes;
  uint64_t end = bin->length();
  if (k + 1 < sheet.tracks.size() && sheet.tracks[k + 1].file == t.file)
    end = std::min<uint64_t>(end, static_cast<uint64_t>(sheet.tracks[k + 1].first) * bytes);
  const uint64_t start = static_cast<uint64_t>(t.start) * bytes;
  if (start >= end) return refuse(why, "the CUE sheet's data track lies past the end of its file");
  if (t.session == 1)
    return make_raw_track(make_slice(std::move(bin), start, end - start), t.layout);
  // A second session: its addresses are the disc's, which the raw
  // sectors' headers give, else the first session's length and the gap.
  int64_t address = t.layout.sector_bytes == kRawSector ? raw_sector_address(*bin, start) : -1;
  if (address < 0) {
    const int64_t first_end = first_session_end(sheet, k, *at);
    if (first_end < 0)
      return refuse(why,
                    "a data track in a second session whose first session's files are missing");
    address = first_end + kFirstLeadOut + kSecondLeadIn + std::max(t.start - t.first, kPregap);
  }
  if (address < kSessionGap)
    return refuse(why, "a data track in a second session that lies where no second session can");
  return make_session_track(
      make_raw_track(make_slice(std::move(bin), start, end - start), t.layout),
      static_cast<uint64_t>(address));
}

}  // namespace disklore::media
