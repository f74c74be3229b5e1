#include "dat/xml_pieces.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "dat/dat_builder.h"
#include "dat/dat_file.h"
#include "dat/xml_dat.h"

namespace disklore::dat {

namespace {

constexpr size_t kPiece = size_t{64} << 10;
// A cut is looked for this far past its place, no further.
constexpr size_t kCutWindow = size_t{1} << 20;
constexpr uint64_t kLeastPiece = uint64_t{2} << 20;

// Where the first set at or after `from` begins; none when there is none
// within the window.
std::optional<uint64_t> set_start(media::Medium& file, uint64_t from) {
  const uint64_t n = std::min<uint64_t>(kCutWindow, file.length() - from);
  std::string window(static_cast<size_t>(n), '\0');
  if (n == 0 || !file.read(from, window.data(), window.size())) return std::nullopt;
  size_t best = std::string::npos;
  for (const char* tag : {"<game ", "<machine "}) best = std::min(best, window.find(tag));
  if (best == std::string::npos) return std::nullopt;
  return from + best;
}

struct Piece {
  uint64_t from = 0, to = 0;
  bool first = false, last = false;
  Dat dat;
  bool ok = false;
};

void read_piece(media::Medium& file, Piece& p) {
  DatBuilder builder(p.dat);
  XmlDatReader xml(builder);
  std::string why;
  if (!xml.start(&why)) return;
  static constexpr char kOpen[] = "<datafile>";
  static constexpr char kClose[] = "</datafile>";
  if (!p.first && !xml.feed(kOpen, sizeof kOpen - 1, &why)) return;
  std::vector<char> buffer(kPiece);
  for (uint64_t at = p.from; at < p.to;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(p.to - at, kPiece));
    if (!file.read(at, buffer.data(), n) || !xml.feed(buffer.data(), n, &why)) return;
    at += n;
  }
  if (!p.last && !xml.feed(kClose, sizeof kClose - 1, &why)) return;
  p.ok = xml.finish(&why);
}

// Moves the sets, entries and names of `part` to the end of `dat`, and
// lets `part` go.
void append(Dat& dat, Dat& part) {
  const auto set_base = static_cast<uint32_t>(dat.sets.size());
  const auto entry_base = static_cast<uint32_t>(dat.entries.size());
  const uint32_t shift = dat.names.take(std::move(part.names));
  for (DatSet s : part.sets) {
    if (s.name.length > 0) s.name.at += shift;
    s.first += entry_base;
    dat.sets.push_back(s);
  }
  part.sets = {};
  while (!part.entries.empty()) {
    DatEntry e = part.entries.front();
    part.entries.pop_front();
    e.set += set_base;
    if (e.name.length > 0) e.name.at += shift;
    dat.entries.push_back(e);
  }
  part = Dat{};
}

}  // namespace

bool read_xml_in_pieces(media::Medium& file, Dat& dat, unsigned threads) {
  const uint64_t length = file.length();
  const auto count =
      static_cast<unsigned>(std::min<uint64_t>(std::min(threads, 16u), length / kLeastPiece));
  // Beyond the most a DAT may hold the reading in one piece refuses it.
  if (count < 2 || length < kLeastCutDat || length > kMostDatBytes) return false;
  std::vector<uint64_t> cuts{0};
  for (unsigned t = 1; t < count; ++t) {
    const uint64_t place = length / count * t;
    if (place <= cuts.back()) continue;
    const std::optional<uint64_t> cut = set_start(file, place);
    if (cut && *cut > cuts.back() && *cut < length) cuts.push_back(*cut);
  }
  if (cuts.size() < 2) return false;
  std::vector<Piece> pieces(cuts.size());
  for (size_t i = 0; i < pieces.size(); ++i) {
    pieces[i].from = cuts[i];
    pieces[i].to = i + 1 < cuts.size() ? cuts[i + 1] : length;
    pieces[i].first = i == 0;
    pieces[i].last = i + 1 == cuts.size();
  }
  {
    std::vector<std::thread> workers;
    workers.reserve(pieces.size());
    for (Piece& p : pieces) workers.emplace_back([&file, &p] { read_piece(file, p); });
    for (std::thread& w : workers) w.join();
  }
  for (const Piece& p : pieces)
    if (!p.ok) return false;
  size_t entries = 0;
  for (const Piece& p : pieces) entries += p.dat.entries.size();
  if (entries > kMostEntries) return false;
  dat.name = pieces.front().dat.name;
  for (Piece& p : pieces) append(dat, p.dat);
  return true;
}

}  // namespace disklore::dat
