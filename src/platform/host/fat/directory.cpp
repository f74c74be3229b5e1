#include "platform/host/fat/directory.h"

#include <algorithm>
#include <cstring>

#include "platform/host/fat/dir_entry.h"

namespace disklore::fat {

namespace {

// Appends `n` bytes read at `offset` to the slots; false when they cannot
// be read. Stops the directory at an end mark.
bool take_piece(Volume& v, DirSlots& d, uint64_t offset, size_t n) {
  const size_t at = d.bytes.size();
  uint8_t* into = d.bytes.extend(n);
  if (!v.read(offset, into, n)) {
    d.bytes.cut(at);
    return false;
  }
  d.pieces.push_back({offset, n});
  for (size_t i = at; i < at + n; i += kSlotBytes) {
    if (d.bytes.data()[i] == 0x00) {
      d.bytes.cut(i);
      d.ended = true;
      return false;
    }
  }
  return true;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

uint8_t* ReadBuffer::extend(size_t n) {
  if (size_ + n > capacity_) {
    const size_t cap = std::max(size_ + n, capacity_ * 2);
    std::unique_ptr<uint8_t[]> grown(new uint8_t[cap]);
    if (size_) std::memcpy(grown.get(), data_.get(), size_);
    data_ = std::move(grown);
    capacity_ = cap;
  }
  uint8_t* at = data_.get() + size_;
  size_ += n;
  return at;
}

DirRef root_directory(const Geometry& g) {
  if (g.type == FatType::kFat32) return {false, g.root_cluster};
  return {true, 0};
}

uint64_t DirSlots::offset_of(size_t i) const {
  size_t skip = i * kSlotBytes;
  for (const Piece& p : pieces) {
    if (skip < p.bytes) return p.offset + skip;
    skip -= p.bytes;
  }
  return 0;
}

DirSlots read_directory(Volume& v, DirRef dir, size_t max_slots,
                        const std::function<bool(const DirSlots&)>& enough) {
  const Geometry& g = v.geometry();
  DirSlots d;
  const uint64_t cap = std::min(max_slots, kMaxDirSlots) * kSlotBytes;
  auto done = [&] { return enough && enough(d); };
  if (dir.fixed_root) {
    // The fixed root in pieces, 2 KiB first and then larger ones, so that a
    // short root costs little.
    const uint64_t whole = uint64_t{g.root_entries} * kSlotBytes;
    const uint64_t total = std::min<uint64_t>(whole, cap);
    uint64_t done_bytes = 0;
    for (uint64_t piece = 2048; done_bytes < total; piece = 16384) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(piece, total - done_bytes));
      const bool more = take_piece(v, d, g.root_offset + done_bytes, n);
      d.failed = !more && !d.ended;
      if (done() || !more) return d;
      done_bytes += n;
    }
    d.at_limit = total < whole;
    return d;
  }
  // One cluster more than the slots allowed can fill, to know whether the
  // directory goes on past them.
  const uint64_t most = (cap + g.cluster_bytes - 1) / g.cluster_bytes;
  bool whole_chain = true;
  const std::vector<uint32_t> clusters = v.chain(dir.cluster, most + 1, &whole_chain);
  for (size_t i = 0; i < clusters.size();) {
    size_t run = 1;
    while (i + run < clusters.size() && clusters[i + run] == clusters[i] + run &&
           (run + 1) * g.cluster_bytes <= 65536)
      ++run;
    const uint64_t room = cap - d.bytes.size();
    const uint64_t wanted = run * g.cluster_bytes;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(wanted, room));
    if (n == 0) {
      d.at_limit = true;
      break;
    }
    if (!take_piece(v, d, g.cluster_offset(clusters[i]), n)) {
      d.failed = !d.ended;
      done();
      break;
    }
    if (done()) break;
    if (n < wanted) {
      d.at_limit = true;
      break;
    }
    i += run;
  }
  // A chain broken before the directory's end mark: what was read is kept,
  // and the directory was not read in full.
  if (!d.ended && !d.at_limit && !whole_chain) d.failed = true;
  return d;
}

std::optional<DirRef> resolve_directory(Volume& v, std::string_view path, std::string_view* last,
                                        Reach* why) {
  const Geometry& g = v.geometry();
  auto none = [why](Reach r) -> std::optional<DirRef> {
    if (why) *why = r;
    return std::nullopt;
  };
  std::vector<DirRef> way{root_directory(g)};
  size_t budget = kMaxPathSlots;  // slots the directories on the way may still give
  size_t pos = 0;
  while (true) {
    while (pos < path.size() && is_separator(path[pos])) ++pos;
    if (pos >= path.size()) break;
    size_t end = pos;
    while (end < path.size() && !is_separator(path[end])) ++end;
    const std::string_view part = path.substr(pos, end - pos);
    pos = end;
    if (last) {
      size_t rest = pos;
      while (rest < path.size() && is_separator(path[rest])) ++rest;
      if (rest >= path.size()) {
        *last = part;
        return way.back();
      }
    }
    if (part == ".") continue;
    if (part == "..") {
      if (way.size() > 1) way.pop_back();
      continue;
    }
    const std::optional<std::string> wanted = fcb_name(part);
    if (!wanted) return none(Reach::kNoDirectory);
    if (way.size() >= kMaxDepth || budget == 0) return none(Reach::kTooDeep);
    // The first entry of that name decides: a subdirectory is entered,
    // anything else ends the path.
    std::optional<DirRef> found;
    bool decided = false;
    const size_t allowed = budget;
    size_t scanned = 0;
    const DirSlots d = read_directory(v, way.back(), budget, [&](const DirSlots& so_far) {
      for (; scanned < so_far.count() && !decided; ++scanned) {
        const uint8_t* s = so_far.slot(scanned);
        if (slot_kind(s) != Slot::kEntry || !name_is(s, *wanted)) continue;
        decided = true;
        const uint32_t c = first_cluster(s, g.type);
        if ((s[0x0B] & attr::kDirectory) && g.is_cluster(c)) found = DirRef{false, c};
      }
      return decided;
    });
    budget -= std::min(budget, d.count());
    // A name not met before the slots of the way down ran out may lie
    // further on: out of reach rather than missing.
    if (!decided && d.at_limit && allowed < kMaxDirSlots) return none(Reach::kTooDeep);
    if (!found) return none(Reach::kNoDirectory);
    if (std::find(way.begin(), way.end(), *found) != way.end()) return none(Reach::kLoop);
    way.push_back(*found);
  }
  if (last) return none(Reach::kNoDirectory);  // no last component to hand back
  return way.back();
}

}  // namespace disklore::fat
